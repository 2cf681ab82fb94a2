#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quintarel {

// What written formats need of UTF-8: text from outside the XML library may hold bytes that make no
// character, and a format that must stay valid replaces them rather than passing them on.

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the character that starts at `at` and moves `at` past it. A byte that starts no
// well-formed character (a stray continuation, an overlong form, a surrogate, past U+10FFFF, cut
// short) gives U+FFFD and moves `at` on by that one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& at);

// Whether every byte of `text` belongs to a well-formed UTF-8 character.
bool IsValidUtf8(std::string_view text);

// Appends the character's UTF-8 bytes; `c` must be a Unicode scalar value.
void AppendUtf8(char32_t c, std::string& out);

// Whether XML 1.0 allows the character in a document.
constexpr bool IsXmlCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace quintarel
