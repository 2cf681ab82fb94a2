/*
 * Checks that EscapedName turns control characters, backslashes and bytes that are not valid UTF-8
 * into C-style escapes, and leaves printable text alone.
 */
#include "common/EscapedName.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

TEST(EscapedNameTest, EscapesWhatCouldBreakALineOrDriveATerminal) {
    // Octal escapes go byte by byte: U+009B is C2 9B in UTF-8 and shows as \302\233.
    const std::pair<std::string, std::string> cases[] = {
        {"/d/plain name.xml", "/d/plain name.xml"},
        {"evil\n\033[2J\033[31mFAKE-LINE.xml", "evil\\n\\033[2J\\033[31mFAKE-LINE.xml"},
        {"\a\b\t\v\f\r", "\\a\\b\\t\\v\\f\\r"},
        {std::string("nul\0.xml", 8), "nul\\000.xml"},
        {"del\x7f", "del\\177"},
        {"back\\slash", "back\\\\slash"},
        // C1 controls: U+009B is a terminal's one-character CSI.
        {"c1\u009b2J", "c1\\302\\2332J"},
        {"bad\xff\xc3", "bad\\377\\303"},
        {"\u00e9\u4e2d\U0001F600\uFFFD", "\u00e9\u4e2d\U0001F600\uFFFD"},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(EscapedName(name), shown) << "for " << shown;
}

} // namespace
} // namespace quintarel
