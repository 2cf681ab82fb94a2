/*
 * Parses small INI texts and checks sections, keys and values after the clean-up the parser does.
 * Names are matched without regard to case, blanks around a value go while tabs stay, and long
 * values are cut by characters, not bytes. Tabs matter because ExpandDoubleTabs later turns pairs
 * of them into line breaks.
 */
#include "lang/IniFile.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(IniFileTest, ReadsSectionsAndKeysAsThePlatformDid) {
    const IniFile file = IniFile::Parse("\xEF\xBB\xBF; a comment\r\n"
                                        "[frmMain]\r\n"
                                        "  Label4__Caption  =  one\t\ttwo  \r\n"
                                        "label4__caption=second occurrence\r\n"
                                        "# another comment\r\n"
                                        "malformed line\r\n"
                                        "=no key\r\n"
                                        "Quoted=\" kept blanks \"\r\n"
                                        "Empty=\r\n"
                                        "[other]\r\n"
                                        "x=1\r\n"
                                        "[FRMMAIN]\r\n"
                                        "More=\xD0\x96\n");
    // The first of a repeated key wins and keeps its spelling, a section opened again adds to the
    // earlier one, and the pairs stay in file order. Lines without '=' or without a key are
    // dropped.
    EXPECT_EQ(
        file.section("frmmain").pairs(),
        (Pairs{{"Label4__Caption", "one\t\ttwo"}, {"Quoted", " kept blanks "}, {"Empty", ""}, {"More", "\xD0\x96"}}));
    EXPECT_EQ(file.section("FrmMain").valueOf("LABEL4__CAPTION"), "one\t\ttwo");
    EXPECT_EQ(file.section("frmMain").valueOf("absent"), "");
    EXPECT_TRUE(file.section("frmAbout").empty());
    // A key before the first header belongs to no section, not to one with an empty name.
    EXPECT_TRUE(IniFile::Parse("key=before any section\n").section("").empty());
}

TEST(IniFileTest, CommentAfterASectionAndLineBreaksAtTheEndsOfAValue) {
    const IniFile file = IniFile::Parse("[first]\n"
                                        "a=1\n"
                                        "[second] ; the window's own texts\r\n"
                                        "  \t Caption = \t\tbelow\t\t \r\n"
                                        "Tabbed=\t\t\n"
                                        "[ third ]# note\n"
                                        "c=3\n");
    EXPECT_EQ(file.section("first").pairs(), (Pairs{{"a", "1"}}));
    // Around a key tabs are trimmed like blanks, but at the ends of a value only the blanks are.
    EXPECT_EQ(file.section("second").pairs(), (Pairs{{"Caption", "\t\tbelow\t\t"}, {"Tabbed", "\t\t"}}));
    EXPECT_EQ(file.section("third").valueOf("c"), "3");
}

TEST(IniFileTest, AByteOrderMarkAndQuotesAroundNothing) {
    // A pair of quotes is taken off even around nothing, but a single quote cannot both open and
    // close, so it stays.
    const std::pair<const char*, const char*> cases[] = {
        {"\xEF\xBB\xBF[s]\r\nk=1\r\n", "1"},
        {"[s]\r\nk=\"\"\r\n", ""},
        {"[s]\r\nk=\"\r\n", "\""},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(IniFile::Parse(text).section("s").valueOf("k"), value) << text;
}

TEST(IniFileTest, CutsLongValuesAndExpandsDoubleTabs) {
    std::string longValue(3000, 'x');
    longValue.replace(2046, 2, "\xD0\x96"); // a two-byte character at the 2047th place
    const IniFile file = IniFile::Parse("[s]\nk=" + longValue + "\n");
    // A cut at 2047 bytes would split the last character, leaving invalid UTF-8.
    const std::string value = file.section("s").valueOf("k");
    EXPECT_EQ(value.size(), 2048u); // 2046 characters, then the Cyrillic one: 2047 in all
    EXPECT_TRUE(value.ends_with("\xD0\x96"));
    // Tabs pair up from the left: three of them become one line break and a tab.
    EXPECT_EQ(ExpandDoubleTabs("a\t\tb\tc\t\t\td"), "a\nb\tc\n\td");
}

} // namespace
} // namespace quintarel
