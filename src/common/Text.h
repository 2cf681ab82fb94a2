#pragma once

#include <string>
#include <string_view>

namespace quintarel {

// Text helpers the whole core shares. None depends on the user's locale (a window program runs
// under one), so a name compares the same on every machine. Which case rule applies where:
// - ASCII fold ('a'..'z' with 'A'..'Z' only): XML names, file suffixes, Strings.ini keys, and the
//   program's text order (CompareText), the order of the name lists.
// - FoldCase, a simple one-to-one fold of the letters names are written in: matching what the user
//   types against names (completion) and telling favorite names apart.
// - XML names and blanks are judged byte by byte (any byte of a multi-byte UTF-8 character counts
//   as a name character, as the library judges the rest).

// 'a'..'z' as 'A'..'Z'; every other byte as it is.
constexpr char FoldAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string FoldedAscii(std::string_view text);
// 'A'..'Z' as 'a'..'z': for comparing with words written in lower case.
std::string LowerAscii(std::string_view text);
bool StartsWithFoldedAscii(std::string_view text, std::string_view prefix);

// The program's text order: bytes compared one by one with only 'a'..'z' folded to 'A'..'Z'
// (other bytes, UTF-8 sequences included, compare by their unsigned value); a text that is a
// prefix of another comes first. Negative, zero or positive, like strcmp.
int CompareText(std::string_view left, std::string_view right);

// UTF-8 text with letters folded to lower case: ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic, the letters names are written in. Every other character, and every byte that starts no
// well-formed character, stays as it is.
std::string FoldCase(std::string_view text);

constexpr bool IsXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
constexpr bool IsNameStartByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
constexpr bool IsNameByte(unsigned char c) {
    return IsNameStartByte(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

} // namespace quintarel
