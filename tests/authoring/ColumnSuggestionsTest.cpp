/*
 * Selects rows from small XML documents and checks the columns proposed for them. A document goes
 * to a temporary file, SelectRows turns it and a row expression into rows, and SuggestColumns
 * reads names and paths off those rows. The last test needs no document: it hands suggestions
 * straight to SuggestedXPath and checks the XPath text they become.
 */
#include "authoring/ColumnSuggestions.h"
#include "TestFiles.h"
#include "query/FirstSourceRows.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

struct SuggestCase {
    const char* document;
    const char* rows;
    const char* columns; // "name=path" each, "*" after a repeated one, joined by spaces
};

TEST(ColumnSuggestionsTest, OffersEachAttributeAndChildWithTextOnceInTheOrderTheyAppear) {
    const SuggestCase cases[] = {
        {"<r><i a='1'><t>x</t></i><i b='2'><u>y</u><t>z</t></i></r>", "//i", "a=@a t=t b=@b u=u"},
        {"<r><i><t>x</t><t>y</t></i><i><t>z</t></i></r>", "//i", "t=t*"},
        // Children with element children of their own, or with blanks only, are left out.
        {"<r><i><d><e>x</e></d><b> </b><c/><n>1</n></i></r>", "//i", "n=n"},
        // A repeat of a child that is left out once still counts.
        {"<r><i><t><x/></t><t>y</t></i></r>", "//i", "t=t*"},
        {"<r><p>a</p><p/></r>", "//p", "p=."},
        {"<c xmlns='urn:c' xmlns:q='urn:q'><i q:k='1' xml:lang='en'><q:t>x</q:t><t>y</t></i></c>", "//i",
         "q:k=@q:k xml:lang=@xml:lang q:t=q:t t=t"},
        {"<r><i a='1'/></r>", "//i/@a", ""},
    };
    test::TempDir folder;
    for (const SuggestCase& c : cases) {
        Query query;
        query.rowExpression = c.rows;
        const auto selected = SelectRows(query, {folder.write("s.xml", c.document).string()});
        ASSERT_TRUE(selected) << c.document;
        std::string seen;
        // Writes the suggestions in the notation of SuggestCase::columns, so one string comparison
        // covers order, name, path and the repeated mark; no suggestions give an empty string.
        for (const SuggestedColumn& column : SuggestColumns(selected->rows))
            seen += (seen.empty() ? "" : " ") + column.name + "=" + column.path + (column.repeated ? "*" : "");
        EXPECT_EQ(seen, c.columns) << c.document;
    }
}

// The limit's edge: a fills exactly kRowsForSuggestions rows and late stands in the one after
// them, so a suggestion for late would mean that a row too many was read.
TEST(ColumnSuggestionsTest, OnlyTheFirstRowsAreLookedAt) {
    std::string document = "<r>";
    for (std::size_t i = 0; i < kRowsForSuggestions; ++i)
        document += "<i><a>1</a></i>";
    document += "<i><late>1</late></i></r>";
    test::TempDir folder;
    Query query;
    query.rowExpression = "//i";
    const auto selected = SelectRows(query, {folder.write("s.xml", document).string()});
    ASSERT_TRUE(selected);
    EXPECT_EQ(SuggestColumns(selected->rows), std::vector<SuggestedColumn>({{"a", "a", false}}));
}

TEST(ColumnSuggestionsTest, ARepeatedChildIsTakenFirstOrJoined) {
    const SuggestedColumn tag{"Tag", "Tag", true};
    EXPECT_EQ(SuggestedXPath(tag, RepeatedChildren::First), "Tag[1]");
    EXPECT_EQ(SuggestedXPath(tag, RepeatedChildren::Joined), "string-join(Tag, ', ')");
    // A path that isn't repeated stays as it is, even when joining is asked for.
    EXPECT_EQ(SuggestedXPath({"id", "@id", false}, RepeatedChildren::Joined), "@id");
}

} // namespace
} // namespace quintarel
