/*
 * Tests how settings travel to an XML file and back: defaults for missing or unusable values,
 * lists found wherever they stand, the accepted forms of flags and integers, and the layout of the
 * written file. Reading has three outcomes, which are an error, no settings, or settings; the
 * shared helper returns nothing for the first two and records a test failure for the error. Tests
 * that touch the disk each use a temporary folder of their own.
 */
#include "persistence/SettingsFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

using test::TempDir;

// The settings a file that parsed gave.
std::optional<Settings> Read(const std::filesystem::path& path) {
    auto read = ReadSettings(path);
    // EXPECT and not ASSERT, because a fatal assertion returns void and this function returns a
    // value. The message after << is evaluated only on failure, so error() is not asked of a
    // successful read.
    EXPECT_TRUE(read) << read.error().message;
    return read ? *read : std::nullopt;
}

TEST(SettingsFileTest, ReadsValuesOrTheirDefaults) {
    TempDir folder;
    // A missing file is a success without settings: the outer result holds and the optional inside
    // it is empty.
    auto none = ReadSettings(folder.path() / "Settings.xml");
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);

    const Settings defaults;
    EXPECT_EQ(defaults.windowState, 0);
    EXPECT_EQ(defaults.width, 800);
    EXPECT_FALSE(defaults.left);
    EXPECT_TRUE(defaults.files.empty());

    // A bad value costs only itself: state 7 and height x fall back to 0 and 600, while the width
    // and the negative left between them are kept. MainTop is absent and stays without a value.
    auto read = Read(folder.write("s.xml", "<Settings><WindowState>7</WindowState><MainWidth>1024</MainWidth>"
                                           "<MainHeight>x</MainHeight><MainLeft>-5</MainLeft>"
                                           "<PageControlHeight>300</PageControlHeight>"
                                           "<xPath>//a</xPath><LastDir>/d</LastDir></Settings>"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->windowState, 0);
    EXPECT_EQ(read->width, 1024);
    EXPECT_EQ(read->height, 600);
    EXPECT_EQ(read->left, -5);
    EXPECT_FALSE(read->top);
    EXPECT_EQ(read->pageControlHeight, 300);
    EXPECT_EQ(read->xPath, "//a");
    EXPECT_EQ(read->lastDir, "/d");

    // Both edges of the range: -1 lies just below 0, and 3 just above 2, which the round trip
    // below keeps.
    for (const std::string state : {"3", "-1"}) {
        read = Read(folder.write("s.xml", "<Settings><WindowState>" + state + "</WindowState></Settings>"));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->windowState, 0) << state;
    }
}

TEST(SettingsFileTest, FilesAndColumnsAreFoundAnywhere) {
    TempDir folder;
    auto read = Read(
        folder.write("s.xml", "<Other><WindowState>2</WindowState><x><Files><File Checked='0'>/a</File><File>/b</File>"
                              "<File Checked='True'>/c</File></Files></x><Columns><Column><Name>N</Name></Column>"
                              "<Column><xPath>@x</xPath><Name>M</Name></Column></Columns></Other>"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->windowState, 0); // single values only under a root "Settings"
    ASSERT_EQ(read->files.size(), 3u);
    EXPECT_EQ(read->files[0].path, "/a");
    EXPECT_FALSE(read->files[0].checked);
    // This file has no Checked attribute, and a missing flag counts as checked.
    EXPECT_TRUE(read->files[1].checked);
    ASSERT_EQ(read->columns.size(), 2u);
    EXPECT_EQ(read->columns[0].name, "N");
    // A column without an xPath element is kept, with an empty expression; in the next one xPath
    // comes before Name and is still found.
    EXPECT_EQ(read->columns[0].xpath, "");
    EXPECT_EQ(read->columns[1].xpath, "@x");
}

TEST(SettingsFileTest, CheckedAndIntegerForms) {
    struct Case {
        std::optional<std::string> text;
        bool checked;
    };
    // A text that is a number equal to zero is false however it is spelled, and so is FALSE; the
    // other texts, the empty one and a missing one are true. So 0e3 is 0 and false, 1e-3 is not
    // zero and true, and 0x is no number and true.
    const Case cases[] = {{"0", false},     {"-1", true},   {"1", true},    {"True", true},       {"true", true},
                          {"FALSE", false}, {"no", true},   {"", true},     {std::nullopt, true}, {"00", false},
                          {"0.0", false},   {"-0", false},  {"+0", false},  {"0e3", false},       {".0", false},
                          {"0.5", true},    {"-1.0", true}, {"1e-3", true}, {"0x", true},         {"nan", true}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadChecked(c.text), c.checked) << c.text.value_or("(missing)");
    EXPECT_EQ(ReadInteger("-12"), -12);
    // Stricter than the flags: a leading blank, a plus sign, a fraction or an empty text gives no
    // value at all.
    EXPECT_FALSE(ReadInteger(" 1"));
    EXPECT_FALSE(ReadInteger("+1"));
    EXPECT_FALSE(ReadInteger("1.5"));
    EXPECT_FALSE(ReadInteger(""));
}

TEST(SettingsFileTest, RoundTripsEverything) {
    TempDir folder;
    Settings written;
    written.windowState = 2;
    written.width = 1000;
    written.height = 700;
    written.left = 10;
    written.top = -20;
    written.pageControlHeight = 333;
    // Paths, expression and columns carry non-ASCII letters, markup characters, quotes and line
    // breaks, and the empty column checks that an entry without content is not dropped.
    written.files = {{"/data/\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB.xml", true}, {"/data/b & <c>.xml", false}};
    written.xPath = "//Item\n\n  [@Name = \"\xC3\xA9\"]\n";
    written.lastDir = "/data/\xD0\xA4";
    written.columns = {{"A", "@a"}, {"", ""}, {"Cmp", "Count > 1 and Count < 9 & x"}};
    const auto path = folder.path() / "Settings.xml";
    ASSERT_TRUE(WriteSettings(path, written));
    auto read = Read(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->windowState, 2);
    EXPECT_EQ(read->width, 1000);
    EXPECT_EQ(read->top, -20);
    EXPECT_EQ(read->pageControlHeight, 333);
    ASSERT_EQ(read->files.size(), 2u);
    EXPECT_EQ(read->files[0].path, written.files[0].path);
    EXPECT_FALSE(read->files[1].checked);
    EXPECT_EQ(read->files[1].path, written.files[1].path);
    EXPECT_EQ(read->xPath, written.xPath);
    EXPECT_EQ(read->lastDir, written.lastDir);
    ASSERT_EQ(read->columns.size(), 3u);
    EXPECT_EQ(read->columns[1].name, "");
    EXPECT_EQ(read->columns[2].xpath, written.columns[2].xpath);

    const std::string text = test::ReadFile(path);
    const char* order[] = {"<WindowState>",       "<MainWidth>", "<MainHeight>", "<MainLeft>", "<MainTop>",
                           "<PageControlHeight>", "<Files>",     "<xPath>",      "<LastDir>",  "<Columns>"};
    // Each search begins at the previous match, so an element that stands too early in the file is
    // not found and the loop stops with its name.
    std::size_t at = 0;
    for (const char* element : order) {
        const std::size_t found = text.find(element, at);
        ASSERT_NE(found, std::string::npos) << element;
        at = found;
    }
    // A checked file is written as -1, which ReadChecked takes as true like other numbers that are
    // not zero.
    EXPECT_NE(text.find("<File Checked=\"-1\">"), std::string::npos);
}

TEST(SettingsFileTest, AFailedWriteKeepsTheOldFile) {
    TempDir folder;
    folder.write("Settings.xml/keep", "x"); // a folder where the file should go
    const Status written = WriteSettings(folder.path() / "Settings.xml", Settings{});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, Error::Kind::Write);
    // A failed write must leave what stood at the path as it was, here the file inside the folder.
    EXPECT_EQ(folder.read("Settings.xml/keep"), "x");
}

} // namespace
} // namespace quintarel
