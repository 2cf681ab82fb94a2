/*
 * Walks a name one code point at a time and copies, letter-escapes or octal-escapes the bytes each
 * one took.
 */
#include "common/EscapedName.h"

#include "common/Utf8.h"

namespace quintarel {
namespace {

// Three digits for each byte, high bits first: 0x9B gives 2, 3 and 3, so `\233`.
void AppendOctal(unsigned char byte, std::string& out) {
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

// The one-letter escape of a character, or 0 where it has none.
char ShortEscape(char32_t c) {
    switch (c) {
    case '\a':
        return 'a';
    case '\b':
        return 'b';
    case '\t':
        return 't';
    case '\n':
        return 'n';
    case '\v':
        return 'v';
    case '\f':
        return 'f';
    case '\r':
        return 'r';
    case '\\':
        return '\\';
    default:
        return 0;
    }
}

} // namespace

std::string EscapedName(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t start = at;
        const char32_t c = NextCodePoint(name, at);
        // A real U+FFFD in the name takes three bytes and is kept; one that came from a single
        // byte stands for a malformed byte.
        const bool stray = c == kReplacementCharacter && at - start == 1;
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        // Tested before the octal branch, since tab, newline and the like are control characters
        // too.
        if (const char letter = ShortEscape(c)) {
            shown += '\\';
            shown += letter;
        } else if (stray || control) {
            for (std::size_t i = start; i < at; ++i)
                AppendOctal(static_cast<unsigned char>(name[i]), shown);
        } else {
            shown.append(name, start, at - start);
        }
    }
    return shown;
}

} // namespace quintarel
