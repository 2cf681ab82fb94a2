/*
 * Escapes text for XML in one pass, decoding each character and appending either its reference or
 * its UTF-8 bytes to what `out` already holds.
 */
#include "common/XmlEscaping.h"

#include "common/Utf8.h"

namespace quintarel {

void AppendXmlEscaped(std::string_view text, bool attribute, std::string& out) {
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = NextCodePoint(text, at);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        // Escaping it everywhere keeps "]]>", which XML forbids in character data, from appearing.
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
            // Well-formed characters can fail here too: U+0001 and U+FFFE decode without error,
            // yet XML 1.0 excludes them.
            AppendUtf8(IsXmlCharacter(c) ? c : kReplacementCharacter, out);
        }
    }
}

} // namespace quintarel
