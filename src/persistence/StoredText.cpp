/*
 * Escapes text for XML and undoes it, working on bytes so that even broken UTF-8 comes back
 * exactly. The writing side asks for each position whether a whole character can stand as it is,
 * and otherwise escapes a single byte and tries again at the next one. The reading side joins the
 * text of the element first and unescapes the result once.
 */
#include "persistence/StoredText.h"

#include <optional>

namespace quintarel {
namespace {

constexpr std::string_view kEscape = "\xEF\xB7\x90"; // U+FDD0
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// The length of the UTF-8 character at `at` when XML can hold it as it is, otherwise 0.
std::size_t HoldableLength(std::string_view text, std::size_t at) {
    // Past the end this yields 0, which is no continuation byte, so a character cut off by the end
    // of the text fails the range tests without reading beyond it.
    auto byte = [&](std::size_t offset) -> unsigned char {
        return at + offset < text.size() ? static_cast<unsigned char>(text[at + offset]) : 0;
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
    if (InRange(lead, 0xC2, 0xDF))
        return InRange(byte(1), 0x80, 0xBF) ? 2 : 0;
    if (InRange(lead, 0xE0, 0xEF)) {
        // The narrower second byte after E0 shuts out overlong forms, as 90 does after F0 below.
        // After ED it shuts out surrogates: ED A0 80 fails because A0 is above 9F.
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
        if (!InRange(byte(1), low, high) || !InRange(byte(2), 0x80, 0xBF))
            return 0;
        const std::string_view character = text.substr(at, 3);
        // The escape mark counts as not holdable, otherwise a real U+FDD0 followed by "41" would
        // read back as "A".
        return character == "\xEF\xBF\xBE" || character == "\xEF\xBF\xBF" || character == kEscape ? 0 : 3;
    }
    if (InRange(lead, 0xF0, 0xF4)) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
        return InRange(byte(1), low, high) && InRange(byte(2), 0x80, 0xBF) && InRange(byte(3), 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

std::optional<unsigned char> HexDigit(char digit) {
    if (digit >= '0' && digit <= '9')
        return static_cast<unsigned char>(digit - '0');
    if (digit >= 'A' && digit <= 'F')
        return static_cast<unsigned char>(digit - 'A' + 10);
    return std::nullopt;
}

void AppendDescendantText(xml::Node node, std::string& out) {
    for (xml::Node child : node.children()) {
        if (child.kind() == xml::NodeKind::Text || child.kind() == xml::NodeKind::CData)
            child.appendText(out);
        else if (child.kind() == xml::NodeKind::Element)
            AppendDescendantText(child, out);
    }
}

} // namespace

std::string EscapeStoredText(std::string_view text) {
    std::string stored;
    stored.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t length = HoldableLength(text, at)) {
            stored.append(text.substr(at, length));
            at += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[at++]);
        // The unsigned byte keeps both table indexes within 0 to 15. U+FDD0 (EF B7 90) passes here
        // three times, giving the mark with "EF", "B7" and "90", 15 bytes in all.
        stored.append(kEscape).append({kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]});
    }
    return stored;
}

std::string UnescapeStoredText(std::string_view stored) {
    std::string text;
    text.reserve(stored.size());
    for (std::size_t at = 0; at < stored.size();) {
        // The mark takes three bytes and the digits two, so five must remain before the digits are
        // read.
        if (stored.substr(at, kEscape.size()) == kEscape && at + kEscape.size() + 2 <= stored.size()) {
            const auto high = HexDigit(stored[at + kEscape.size()]);
            const auto low = HexDigit(stored[at + kEscape.size() + 1]);
            if (high && low) {
                // "0C" gives 0 and 12, joined as 0 * 16 + 12 = 12, the form feed.
                text += static_cast<char>(*high << 4 | *low);
                at += kEscape.size() + 2;
                continue;
            }
        }
        // An incomplete escape, or one with lower-case digits, ends up here and is copied byte by
        // byte.
        text += stored[at++];
    }
    return text;
}

void SetStoredText(xml::Node element, std::string_view text) {
    element.setText(EscapeStoredText(text));
}

std::string StoredText(xml::Node element) {
    std::string stored;
    AppendDescendantText(element, stored);
    // Unescaping waits until all pieces are joined, so an escape split between text and CDATA is
    // still recognised.
    return UnescapeStoredText(stored);
}

} // namespace quintarel
