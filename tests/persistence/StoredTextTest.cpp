/*
 * Sends texts that XML 1.0 cannot hold, or that a parser would change, through the settings and
 * favorites files and expects every byte back. One shared list feeds both formats, each text
 * filling several fields at once, and the last test pins down the escape itself. There an escaped
 * byte becomes a three-byte marker followed by two upper-case hex digits, while ordinary text
 * stays as it is.
 */
#include "persistence/StoredText.h"
#include "TestFiles.h"
#include "persistence/FavoritesFile.h"
#include "persistence/SettingsFile.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace quintarel {
namespace {

using namespace std::string_literals;
using test::TempDir;

// Texts XML 1.0 cannot hold, next to those it can but a parser would change.
const std::string kTexts[] = {
    "form\ffeed",
    "NUL\0inside"s,
    "\x01\x08\x0B\x0E\x1F\x7F",
    "U+FFFE \xEF\xBF\xBE, U+FFFF \xEF\xBF\xBF",
    "not UTF-8: \xFF\xC3( \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82",
    "our escape \xEF\xB7\x90"
    "0C and \xEF\xB7\x90",
    "CR LF\r\nLF\nCR\r",
    "   ",
    "\t",
    "<&>\"' \xD0\x96 \xF0\x9F\x98\x80",
    "",
};

// The text with every byte outside printable ASCII as \xHH, for a readable failure.
std::string Shown(const std::string& text) {
    std::string shown;
    // Unsigned, because a negative char would be widened with its sign: 0xFF would print as
    // \xFFFFFFFF and be cut off by the buffer.
    for (unsigned char c : text) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        shown += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : std::string(escaped);
    }
    return shown;
}

TEST(StoredTextTest, SettingsKeepEveryTextExactly) {
    TempDir folder;
    const auto path = folder.path() / "Settings.xml";
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(Shown(text));
        Settings written;
        written.xPath = text;
        written.lastDir = text;
        // The plain second entry, with the size check below, catches an empty or blank path that
        // is dropped or disturbs its neighbour.
        written.files = {{text, false}, {"/plain", true}};
        written.columns = {{text, text}};
        ASSERT_TRUE(WriteSettings(path, written));
        auto read = ReadSettings(path);
        ASSERT_TRUE(read) << read.error().message;
        // The outer result says that the file was read, the optional inside it that it held
        // settings; both must hold before the double dereference.
        ASSERT_TRUE(*read);
        const Settings& settings = **read;
        EXPECT_EQ(settings.xPath, text);
        EXPECT_EQ(settings.lastDir, text);
        ASSERT_EQ(settings.files.size(), 2u);
        EXPECT_EQ(settings.files[0].path, text);
        EXPECT_FALSE(settings.files[0].checked);
        EXPECT_EQ(settings.files[1].path, "/plain");
        ASSERT_EQ(settings.columns.size(), 1u);
        EXPECT_EQ(settings.columns[0].name, text);
        EXPECT_EQ(settings.columns[0].xpath, text);
    }
}

TEST(StoredTextTest, FavoritesKeepEveryTextExactlyWithTheFragmentEscapedTwice) {
    TempDir folder;
    const auto path = folder.path() / "Favorites.xml";
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(Shown(text));
        // The fragment is XML stored as text inside another XML file, so the text is escaped once
        // within it and again around it. Comparing with fragment checks the outer layer, and
        // ReadColumnsFragment then undoes the inner one.
        const std::string fragment = BuildColumnsFragment({{text, text}, {"plain", "@x"}});
        ASSERT_TRUE(WriteFavorites(path, {{text, text, fragment}}));
        auto read = ReadFavorites(path);
        ASSERT_TRUE(read) << read.error().message;
        ASSERT_EQ(read->size(), 1u);
        EXPECT_EQ((*read)[0].name, text);
        EXPECT_EQ((*read)[0].xPath, text);
        EXPECT_EQ((*read)[0].columns, fragment);
        const std::vector<QueryColumn> columns = ReadColumnsFragment((*read)[0].columns);
        ASSERT_EQ(columns.size(), 2u);
        EXPECT_EQ(columns[0].name, text);
        EXPECT_EQ(columns[0].xpath, text);
        EXPECT_EQ(columns[1].xpath, "@x");
    }
}

TEST(StoredTextTest, OnlyWhatXmlCannotHoldIsEscaped) {
    // The form feed is byte 0x0C, hence the digits 0C. The literals are split after \x90 because a
    // hex escape takes in every hex digit that follows it.
    EXPECT_EQ(EscapeStoredText("a\fb"), "a\xEF\xB7\x90"
                                        "0Cb");
    // The s suffix keeps the NUL as a text of one byte; as a plain literal it would arrive empty.
    EXPECT_EQ(EscapeStoredText("\0"s), "\xEF\xB7\x90"
                                       "00");
    // A marker already in the text is escaped byte by byte, so its three bytes become fifteen and
    // reading cannot take it for the start of an escape.
    EXPECT_EQ(EscapeStoredText("\xEF\xB7\x90"), "\xEF\xB7\x90"
                                                "EF\xEF\xB7\x90"
                                                "B7\xEF\xB7\x90"
                                                "90");
    // Near misses must pass: markup, CR LF, a tab, and a character that differs from the marker
    // only in its last byte, 91 in place of 90.
    const std::string ordinary = "//Item[@a < 1 and b = '\xD0\x96']\r\n\t \xEF\xB7\x91\xF0\x9F\x98\x80";
    EXPECT_EQ(EscapeStoredText(ordinary), ordinary);
    // A hand-made escape that is not one stays as written.
    EXPECT_EQ(UnescapeStoredText("\xEF\xB7\x90"
                                 "0g \xEF\xB7\x90"
                                 "c0 \xEF\xB7\x90"),
              "\xEF\xB7\x90"
              "0g \xEF\xB7\x90"
              "c0 \xEF\xB7\x90");
}

} // namespace
} // namespace quintarel
