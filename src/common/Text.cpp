/*
 * Compares and folds text by fixed rules. The ASCII functions work byte by byte, while FoldCase
 * decodes one code point at a time, maps it with FoldLetter and encodes it again only if it
 * changed.
 */
#include "common/Text.h"

#include "common/Utf8.h"

#include <algorithm>

namespace quintarel {
namespace {

char32_t FoldLetter(char32_t c) {
    // These capitals lie 0x20 below their small letters, as U+0410 does below U+0430. U+00D7 is
    // the multiplication sign and U+03A2 is unassigned, so neither is folded.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    if (c == 0x178)
        return 0xFF;
    // The code points left out have no partner beside them: by parity alone U+0130 would turn into
    // U+0131, a different letter.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs capitals and small letters; the pairs shift parity at U+0139 and U+0179.
        const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // U+0100 is even and becomes U+0101; U+0139 is odd and becomes U+013A.
        const bool capital = oddPairs ? (c % 2 == 1) : (c % 2 == 0);
        return capital ? c + 1 : c;
    }
    return c;
}

} // namespace

std::string FoldedAscii(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        c = FoldAscii(c);
    return folded;
}

std::string LowerAscii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

bool StartsWithFoldedAscii(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (FoldAscii(text[i]) != FoldAscii(prefix[i]))
            return false;
    return true;
}

int CompareText(std::string_view left, std::string_view right) {
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        // char may be signed, which would sort bytes from 0x80 up before ASCII. Folding to
        // capitals also puts "a" (0x41) before "_" (0x5F).
        const auto a = static_cast<unsigned char>(FoldAscii(left[i]));
        const auto b = static_cast<unsigned char>(FoldAscii(right[i]));
        if (a != b)
            return a < b ? -1 : 1;
    }
    return left.size() < right.size() ? -1 : (left.size() > right.size() ? 1 : 0);
}

std::string FoldCase(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t code = NextCodePoint(text, at);
        const char32_t lower = FoldLetter(code);
        // A bad byte decodes to U+FFFD, which folds to itself: the byte is kept as it is.
        if (lower == code)
            folded.append(text.substr(start, at - start));
        else
            AppendUtf8(lower, folded);
    }
    return folded;
}

} // namespace quintarel
