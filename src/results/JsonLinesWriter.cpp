#include "results/FormatWriters.h"

#include "common/Utf8.h"

#include <unordered_set>

namespace quintarel::writers {
namespace {

// A JSON string: quote, backslash and control characters escaped, other characters as UTF-8, and
// U+FFFD for bytes that make no UTF-8 character, so every line parses.
void AppendJsonString(std::string_view text, std::string& out) {
    constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = NextCodePoint(text, at);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                AppendUtf8(c, out);
            }
        }
    }
    out += '"';
}

// The objects' keys, quoted and followed by ':': a name that repeats an earlier key (the row number's
// "Row" among them) gets " 2", " 3" ... so that a reader keeps every field. Keys are compared as
// written, so two names whose bytes both become U+FFFD count as the same.
std::vector<std::string> UniqueKeys(const ExportedFields& fields) {
    std::vector<std::string> keys;
    std::unordered_set<std::string> taken;
    for (std::size_t field = 0; field < fields.count(); ++field) {
        const std::string name(fields.name(field));
        std::string key;
        for (int suffix = 1; key.empty() || !taken.insert(key).second; ++suffix) {
            key.clear();
            AppendJsonString(suffix == 1 ? name : name + ' ' + std::to_string(suffix), key);
        }
        keys.push_back(key + ':');
    }
    return keys;
}

} // namespace

void WriteJsonLines(const ExportedFields& fields, std::ostream& out) {
    BufferedOutput output(out);
    std::string& text = output.text();
    const std::vector<std::string> keys = UniqueKeys(fields);
    std::string scratch;
    for (std::size_t i = 0; i < fields.rowCount(); ++i) {
        const std::size_t row = fields.row(i);
        text += '{';
        for (std::size_t field = 0; field < fields.count(); ++field) {
            if (field > 0)
                text += ',';
            text += keys[field];
            // Row numbers are numbers; cells are text, whatever they look like.
            if (fields.isRowNumber(field))
                text += fields.text(row, field, scratch);
            else
                AppendJsonString(fields.text(row, field, scratch), text);
        }
        text += "}\n";
        output.rowDone();
    }
}

} // namespace quintarel::writers
