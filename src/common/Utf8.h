#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quintarel {

// The one walk through UTF-8 text. Text from outside the XML library may hold bytes that make no
// character, so each way of walking says what becomes of them:
// - NextCodePoint decodes and gives U+FFFD for a bad byte: for formats that must stay valid (they
//   replace it) and for folding case (a bad byte is kept as it is).
// - The character steps below never decode: a byte that is not a continuation byte (10xxxxxx)
//   starts a character and the continuation bytes after it belong to it, stray or not. Counting
//   and cutting by them never splits a well-formed character and never fails on a bad one.

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the character that starts at `at` and moves `at` past it. A byte that starts no
// well-formed character (a stray continuation, an overlong form, a surrogate, past U+10FFFF, cut
// short) gives U+FFFD and moves `at` on by that one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& at);

// Whether every byte of `text` belongs to a well-formed UTF-8 character.
bool IsValidUtf8(std::string_view text);

// Whether the byte starts a character rather than continuing one.
constexpr bool StartsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// The first byte after `at` that starts a character, or the end of the text (one past `at` when
// `at` is at or past the end).
std::size_t NextCharacterStart(std::string_view text, std::size_t at);

// The number of characters: bytes that start one.
std::size_t CharacterCount(std::string_view text);

// The text up to the start of its character number `count` (from 0): its first `count` characters
// with the continuation bytes before the first of them; the whole text when it has no more.
std::string_view FirstCharacters(std::string_view text, std::size_t count);

// Appends the character's UTF-8 bytes; `c` must be a Unicode scalar value.
void AppendUtf8(char32_t c, std::string& out);

// Whether XML 1.0 allows the character in a document.
constexpr bool IsXmlCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace quintarel
