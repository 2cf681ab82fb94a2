#include "results/FormatWriters.h"

#include "common/Utf8.h"

namespace quintarel::writers {
namespace {

// Escapes what markup would take for its own, keeps CR (a parser turns a written CR into LF) and,
// in an attribute, TAB and LF (a parser turns them into spaces) as references, and writes U+FFFD
// for what XML 1.0 cannot hold: control characters and bytes that make no UTF-8 character.
void AppendEscaped(std::string_view text, bool attribute, std::string& out) {
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = NextCodePoint(text, at);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        case '\t':
            out += attribute ? "&#9;" : "\t";
            break;
        case '\n':
            out += attribute ? "&#10;" : "\n";
            break;
        default:
            AppendUtf8(IsXmlCharacter(c) ? c : kReplacementCharacter, out);
        }
    }
}

} // namespace

void WriteXml(const ExportedFields& fields, std::ostream& out) {
    BufferedOutput output(out);
    std::string& text = output.text();
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table>\n";
    // Each cell's opening tag once, not once a row.
    std::vector<std::string> openings;
    for (std::size_t field = 0; field < fields.count(); ++field) {
        std::string opening = "    <cell column=\"";
        AppendEscaped(fields.name(field), true, opening);
        openings.push_back(opening + "\">");
    }
    std::string scratch;
    for (std::size_t i = 0; i < fields.rowCount(); ++i) {
        const std::size_t row = fields.row(i);
        text += "  <row>\n";
        for (std::size_t field = 0; field < fields.count(); ++field) {
            text += openings[field];
            AppendEscaped(fields.text(row, field, scratch), false, text);
            text += "</cell>\n";
        }
        text += "  </row>\n";
        output.rowDone();
    }
    text += "</table>\n";
}

} // namespace quintarel::writers
