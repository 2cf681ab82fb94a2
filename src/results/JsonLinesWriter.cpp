#include "results/FormatWriters.h"

#include "common/Utf8.h"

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

} // namespace

void WriteJsonLines(const ExportedFields& fields, std::ostream& out) {
    BufferedOutput output(out);
    std::string& text = output.text();
    std::vector<std::string> keys;
    for (std::size_t field = 0; field < fields.count(); ++field) {
        std::string key;
        AppendJsonString(fields.name(field), key);
        keys.push_back(key + ':');
    }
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
