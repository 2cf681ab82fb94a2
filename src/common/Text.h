#pragma once

#include <string>
#include <string_view>

namespace quintarel {

// Text helpers the whole core shares. None depends on the user's locale: the program's text order
// folds the ASCII letters only, and XML names and blanks are judged byte by byte (any byte of a
// multi-byte UTF-8 character counts as a name character, as the library judges the rest).

// 'a'..'z' as 'A'..'Z'; every other byte as it is.
constexpr char FoldAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string FoldedAscii(std::string_view text);
// 'A'..'Z' as 'a'..'z': for comparing with words written in lower case.
std::string LowerAscii(std::string_view text);
bool StartsWithFoldedAscii(std::string_view text, std::string_view prefix);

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
