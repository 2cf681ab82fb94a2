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
    EXPECT_EQ(
        file.section("frmmain"),
        (Pairs{{"Label4__Caption", "one\t\ttwo"}, {"Quoted", " kept blanks "}, {"Empty", ""}, {"More", "\xD0\x96"}}));
    EXPECT_EQ(IniFile::valueOf(file.section("FrmMain"), "LABEL4__CAPTION"), "one\t\ttwo");
    EXPECT_EQ(IniFile::valueOf(file.section("frmMain"), "absent"), "");
    EXPECT_TRUE(file.section("frmAbout").empty());
    EXPECT_TRUE(IniFile::Parse("key=before any section\n").section("").empty());
}

TEST(IniFileTest, CutsLongValuesAndExpandsDoubleTabs) {
    std::string longValue(3000, 'x');
    longValue.replace(2046, 2, "\xD0\x96"); // a two-byte character at the 2047th place
    const IniFile file = IniFile::Parse("[s]\nk=" + longValue + "\n");
    const std::string value = IniFile::valueOf(file.section("s"), "k");
    EXPECT_EQ(value.size(), 2048u); // 2046 characters, then the Cyrillic one: 2047 in all
    EXPECT_TRUE(value.ends_with("\xD0\x96"));
    EXPECT_EQ(ExpandDoubleTabs("a\t\tb\tc\t\t\td"), "a\nb\tc\n\td");
}

} // namespace
} // namespace quintarel
