/*
 * Decodes, counts, cuts, checks and writes UTF-8. NextCodePoint does the strict work: it takes the
 * length and first bits from the lead byte, gathers the rest, then rejects values that length may
 * not carry; IsValidUtf8 is built on it. Counting and cutting look only at whether a byte
 * continues a character, so they agree with each other on malformed text too. The position lives
 * in the caller's `at`.
 */
#include "common/Utf8.h"

namespace quintarel {

char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The caller must keep `at` below text.size(): this byte is read before any check, and the
    // subtraction in the length test relies on it.
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        ++at;
        return kReplacementCharacter;
    }
    if (text.size() - at < length) {
        ++at;
        return kReplacementCharacter;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            // Only the lead byte is passed over, so in E2 41 the 41 is still read as "A" by the
            // next call.
            ++at;
            return kReplacementCharacter;
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // The value can be judged only once complete: E0 80 80 gives 0, below the 0x800 three bytes
    // must reach; ED A0 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++at;
        return kReplacementCharacter;
    }
    at += length;
    return c;
}

std::size_t NextCharacterStart(std::string_view text, std::size_t at) {
    ++at;
    while (at < text.size() && !StartsCharacter(text[at]))
        ++at;
    return at;
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (char byte : text)
        count += StartsCharacter(byte) ? 1 : 0;
    return count;
}

std::string_view FirstCharacters(std::string_view text, std::size_t count) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (StartsCharacter(text[at])) {
            // Testing before counting keeps the last character whole: for "aéb" and 2 the cut
            // falls at byte 3, where "b" starts.
            if (characters == count)
                return text.substr(0, at);
            ++characters;
        }
    }
    return text;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        // A U+FFFD written in the text takes three bytes; one made up for a bad byte takes one.
        if (NextCodePoint(text, at) == kReplacementCharacter && at - start == 1)
            return false;
    }
    return true;
}

void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace quintarel
