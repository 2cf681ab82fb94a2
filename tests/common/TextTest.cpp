#include "common/Text.h"
#include "TestFiles.h"
#include "common/Utf8.h"
#include "common/XmlFilesInFolder.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

TEST(TextOrderTest, FoldsOnlyAsciiLetters) {
    struct Case {
        const char* left;
        const char* right;
        int sign;
    };
    const Case cases[] = {
        {"abc", "ABC", 0},   {"a", "B", -1},
        {"b", "A", 1},       {"10", "9", -1},
        {"ab", "abc", -1},   {"", "", 0},
        {"_", "a", 1},       {"Z", "\xC3\xA9", -1},
        {"zone", "Zone", 0}, {"\xD0\x96", "\xD0\xB6", -1}, // Cyrillic capital and small Zhe differ
    };
    for (const Case& c : cases) {
        const int result = CompareText(c.left, c.right);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.left << " vs " << c.right;
    }
}

TEST(FoldCaseTest, FoldsTheLettersOfNamesAndKeepsBadBytes) {
    const std::pair<std::string, std::string> cases[] = {
        {"ItEm", "item"},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},               // Latin-1
        {"\xC4\x80\xC4\xB9\xC5\xB8", "\xC4\x81\xC4\xBA\xC3\xBF"}, // Latin Extended-A and Ÿ
        {"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},                 // Greek
        {"\xD0\x81\xD0\x98", "\xD1\x91\xD0\xB8"},                 // Cyrillic, Ё too
        {"\xC4\xB0", "\xC4\xB0"},                                 // dotted I has no one-letter fold
        {"\xC3\x41", "\xC3\x61"},                                 // a cut-short character, then 'A'
        {"\xC1\x81\x42", "\xC1\x81\x62"},                         // an overlong 'A', then 'B'
        {"\xFF\x80\xEF\xBF\xBD", "\xFF\x80\xEF\xBF\xBD"},
    };
    for (const auto& [text, folded] : cases)
        EXPECT_EQ(FoldCase(text), folded) << "folding \"" << text << "\"";
}

TEST(Utf8Test, StepsByCharacterStartsWhateverTheBytes) {
    struct Case {
        std::string text;
        std::size_t characters;
        std::string firstTwo; // FirstCharacters(text, 2)
        std::size_t second;   // NextCharacterStart(text, 0)
    };
    const Case cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 4, "a\xC3\xA9", 1},
        {"\xC3\xA9z", 2, "\xC3\xA9z", 2},
        {"\x80\x80z", 1, "\x80\x80z", 2}, // stray continuation bytes go with what is before them
        {"a\xE2\x82", 2, "a\xE2\x82", 1}, // cut short: its lead byte starts one
        {"ab\xFF"
         "c",
         4, "ab", 1},
        {"", 0, "", 1}, // a step past the end goes one further
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CharacterCount(c.text), c.characters) << "\"" << c.text << "\"";
        EXPECT_EQ(FirstCharacters(c.text, 2), c.firstTwo) << "\"" << c.text << "\"";
        EXPECT_EQ(NextCharacterStart(c.text, 0), c.second) << "\"" << c.text << "\"";
    }
}

TEST(XmlFilesInFolderTest, TakesTheXmlSuffixInAnyCaseAtAnyDepth) {
    test::TempDir folder;
    for (const char* name : {"a.xml", "b.XML", "c.Xml", "sub/d.xMl", "e.xml.gz", "f.txt", "g.xmlx", "xml"})
        folder.write(name, "<a/>");
    std::vector<std::string> found;
    for (const std::filesystem::path& path : XmlFilesInFolder(folder.path()))
        found.push_back(path.lexically_relative(folder.path()).generic_string());
    EXPECT_EQ(found, (std::vector<std::string>{"a.xml", "b.XML", "c.Xml", "sub/d.xMl"}));
}

} // namespace
} // namespace quintarel
