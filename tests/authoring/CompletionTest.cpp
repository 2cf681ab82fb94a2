/*
 * Checks three text helpers: finding the unfinished word at the end of a piece of XPath, filtering
 * a list of names by a prefix, and turning a displayed function signature into a call. The last
 * test also ties the displayed function groups to the engine's function table, so a function that
 * FindFunction doesn't know can't be offered in the third group.
 */
#include "authoring/Completion.h"
#include "authoring/FunctionList.h"
#include "xpath/FunctionSignatures.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

TEST(CompletionTest, FindsThePartialWordBeforeTheCaret) {
    struct Case {
        const char* before;
        const char* word;
        bool attributes;
    };
    // In these cases the word starts after the last / or @, and attributes is true when that
    // character is @. Brackets, blanks, quotes and line breaks don't cut it: "//Items/Item[" gives
    // "Item[".
    const Case cases[] = {
        {"", "", false},
        {"Ite", "Ite", false},
        {"//Items/Item[", "Item[", false},
        {"//Item[@Na", "Na", true},
        {"//Item/", "", false},
        {"//Item[@", "", true},
        {"a = 'x y'.:", "a = 'x y'.:", false},
        {"/r\r\n  [\xD0\x96", "r\r\n  [\xD0\x96", false},
    };
    for (const Case& c : cases) {
        PartialWord found = FindPartialWord(c.before);
        EXPECT_EQ(found.word, c.word) << c.before;
        EXPECT_EQ(found.attributes, c.attributes) << c.before;
    }
}

TEST(CompletionTest, FiltersByPrefixWithoutRegardToCase) {
    CompletionSource source(
        {"Count", "count2", "item", "Items", "ITEMS2", "\xD0\x98\xD0\xBC\xD1\x8F", "\xC3\x89t\xC3\xA9"});
    // filter returns indices into names(), so the matches come back in their original spelling:
    // "it" finds "ITEMS2", not a folded form of it.
    auto names = [&](std::string_view prefix) {
        std::vector<std::string> found;
        for (std::uint32_t index : source.filter(prefix))
            found.push_back(source.names()[index]);
        return found;
    };
    EXPECT_EQ(names("").size(), 7u);
    EXPECT_EQ(names("it"), (std::vector<std::string>{"item", "Items", "ITEMS2"}));
    EXPECT_EQ(names("ITEMS"), (std::vector<std::string>{"Items", "ITEMS2"}));
    EXPECT_EQ(names("count2"), (std::vector<std::string>{"count2"}));
    EXPECT_EQ(names("\xD0\xB8\xD0\xBC"), (std::vector<std::string>{"\xD0\x98\xD0\xBC\xD1\x8F"})); // Cyrillic
    EXPECT_EQ(names("\xC3\xA9T"), (std::vector<std::string>{"\xC3\x89t\xC3\xA9"}));               // Latin-1
    EXPECT_TRUE(names("x").empty());
    EXPECT_TRUE(names("tem").empty()); // the start of a name, never its middle
    // Names that differ in case alone both stay in the list, and the case of the prefix doesn't
    // favour one of them.
    const CompletionSource zones({"Zone", "zone"});
    EXPECT_EQ(zones.filter("z"), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(zones.filter("Z"), (std::vector<std::uint32_t>{0, 1}));
}

TEST(FunctionListTest, InsertsTheNameWithEmptyParentheses) {
    EXPECT_EQ(FunctionCallText("substring-before ( string, before ) "), "substring-before()");
    EXPECT_EQ(FunctionCallText("text ()"), "text()");
    EXPECT_EQ(FunctionCallText("ceiling ( number )"), "ceiling()");
    const auto& groups = FunctionGroups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].caption, "Number functions");
    EXPECT_EQ(groups[1].functions.size(), 10u); // XPath 1.0 has no ends-with
    EXPECT_EQ(groups[2].caption, "More functions");
    EXPECT_EQ(groups[2].descriptions.size(), groups[2].functions.size());
    for (const FunctionGroup& group : groups)
        EXPECT_TRUE(std::is_sorted(group.functions.begin(), group.functions.end())) << group.caption;
    // Every function offered beyond XPath 1.0 is one the engine knows, without a prefix.
    for (const std::string& shown : groups[2].functions) {
        // The last two characters are the "()" that FunctionCallText appends; FindFunction takes
        // the bare name.
        const std::string call = FunctionCallText(shown);
        EXPECT_NE(FindFunction("", call.substr(0, call.size() - 2)), nullptr) << shown;
    }
}

} // namespace
} // namespace quintarel
