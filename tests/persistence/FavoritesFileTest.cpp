/*
 * Turns lists of favorite queries into XML and back in two layers: the columns of a query become a
 * fragment, a string of XML, and the favorites file stores that fragment as plain text inside the
 * query. The tests work in a temporary folder and check a result by reading it back or by looking
 * at the raw text. The later ones cover choosing a name that is not yet taken, and the cycle of
 * reading, changing and writing that keeps what another window has stored.
 */
#include "persistence/FavoritesFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

using test::TempDir;

TEST(FavoritesFileTest, ColumnsFragmentEscapesAndReadsBack) {
    const std::vector<QueryColumn> columns = {{"Cmp", "Count > 1 and Count < 9 & x"}, {"A&B", ""}};
    const std::string fragment = BuildColumnsFragment(columns);
    EXPECT_EQ(fragment, "<Columns><Column><Name>Cmp</Name><xPath>Count &gt; 1 and Count &lt; 9 &amp; x</xPath>"
                        "</Column><Column><Name>A&amp;B</Name><xPath></xPath></Column></Columns>");
    auto read = ReadColumnsFragment(fragment);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].xpath, columns[0].xpath);
    EXPECT_EQ(read[1].name, "A&B");
    EXPECT_EQ(BuildColumnsFragment({}), "<Columns></Columns>");
    EXPECT_TRUE(ReadColumnsFragment("<Columns></Columns>").empty());
    // Unclosed markup gives an empty list, not a half-read column.
    EXPECT_TRUE(ReadColumnsFragment("<Columns><Column>").empty());
    // The root element may have another name, and a column without a Name still counts, with an
    // empty one.
    auto loose = ReadColumnsFragment("<x><Column><xPath>p</xPath></Column></x>");
    ASSERT_EQ(loose.size(), 1u);
    EXPECT_EQ(loose[0].name, "");
    // Nested and later columns come in document order.
    auto nested = ReadColumnsFragment("<x><Column><Name>a</Name><y><Column><Name>b</Name></Column></y></Column>"
                                      "<Column><Name>c</Name></Column></x>");
    // Column b lies inside a, below the element y. It becomes an entry of its own and does not
    // replace the name of a.
    ASSERT_EQ(nested.size(), 3u);
    EXPECT_EQ(nested[0].name + nested[1].name + nested[2].name, "abc");
}

TEST(FavoritesFileTest, RoundTripsWithTheFragmentEscapedTwice) {
    TempDir folder;
    const auto path = folder.path() / "Favorites.xml";
    const std::string fragment = BuildColumnsFragment({{"C", "a < b"}});
    const std::vector<FavoriteQuery> written = {{"Prices", "//Item\n[@x]", fragment}, {"", "", "<Columns></Columns>"}};
    ASSERT_TRUE(WriteFavorites(path, written));
    // The fragment already holds &lt; for the sign in "a < b". Stored as text, its ampersand is
    // escaped again, giving &amp;lt; on disk. ReadFavorites undoes one level and
    // ReadColumnsFragment the other.
    EXPECT_NE(test::ReadFile(path).find("&lt;xPath&gt;a &amp;lt; b&lt;/xPath&gt;"), std::string::npos);
    auto read = ReadFavorites(path);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].name, "Prices");
    EXPECT_EQ((*read)[0].xPath, "//Item\n[@x]");
    EXPECT_EQ((*read)[0].columns, fragment);
    EXPECT_EQ(ReadColumnsFragment((*read)[0].columns)[0].xpath, "a < b");

    ASSERT_TRUE(WriteFavorites(path, {}));
    read = ReadFavorites(path);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->empty());
    EXPECT_NE(test::ReadFile(path).find("<Queries/>"), std::string::npos);
}

TEST(FavoritesFileTest, QueriesAnywhereAndDuplicatesAsTheyCome) {
    TempDir folder;
    auto read = ReadFavorites(
        folder.write("f.xml", "<Anything><Query><Name>A</Name></Query><Favorites><Queries><Query><Name>a</Name>"
                              "<xPath>//x</xPath><Columns>c</Columns></Query></Queries></Favorites></Anything>"));
    ASSERT_TRUE(read);
    // Names that differ only in case are both kept on reading; making names unique is left to
    // UniqueFavoriteName.
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].xPath, "");
    EXPECT_EQ((*read)[1].name, "a");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1); // nothing set aside
    // A missing file is no error but an empty list, as on a first start.
    read = ReadFavorites(folder.path() / "none.xml");
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->empty());
}

TEST(FavoritesFileTest, NamesAreMadeUnique) {
    EXPECT_EQ(UniqueFavoriteName({}, "Prices"), "Prices");
    EXPECT_EQ(UniqueFavoriteName({"prices"}, "Prices"), "Prices 2");
    EXPECT_EQ(UniqueFavoriteName({"prices", "Prices 2"}, "Prices"), "Prices 3");
    // The two names differ only in bytes outside ASCII and still clash, so the comparison must
    // fold case beyond ASCII. The result keeps the spelling that was asked for.
    EXPECT_EQ(UniqueFavoriteName({"\xD0\xA6\xD0\xB5\xD0\xBD\xD1\x8B"}, "\xD1\x86\xD0\xB5\xD0\xBD\xD1\x8B"),
              "\xD1\x86\xD0\xB5\xD0\xBD\xD1\x8B 2");
    // Spaces count: " a" is neither trimmed nor taken for "a".
    EXPECT_EQ(UniqueFavoriteName({"a"}, " a"), " a");
}

TEST(FavoritesFileTest, AnUpdateChangesWhatTheFileHoldsNow) {
    test::TempDir folder;
    const auto path = folder.path() / "Favorites.xml";
    const std::vector<FavoriteQuery> held = {{"Held", "//h", ""}};
    const auto addB = [](std::vector<FavoriteQuery>& queries) { queries.push_back({"B", "//b", ""}); };
    const auto names = [](const std::vector<FavoriteQuery>& queries) {
        std::vector<std::string> all;
        for (const FavoriteQuery& query : queries)
            all.push_back(query.name);
        return all;
    };

    // Another window wrote A since this one read the file: A stays.
    ASSERT_TRUE(WriteFavorites(path, {{"A", "//a", ""}}));
    // The file reads well, so the change is applied to its contents and the list passed in is
    // ignored: "Held" does not turn up.
    auto updated = UpdateFavorites(path, held, addB);
    EXPECT_FALSE(updated.readError);
    EXPECT_FALSE(updated.writeError);
    EXPECT_EQ(names(updated.list), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(names(ReadFavorites(path).value()), (std::vector<std::string>{"A", "B"}));

    // A file that does not read is set aside, and the change goes to the window's own list.
    folder.write("Favorites.xml", "<Favorites><Queries>");
    updated = UpdateFavorites(path, held, addB);
    ASSERT_TRUE(updated.readError);
    EXPECT_EQ(names(updated.list), (std::vector<std::string>{"Held", "B"}));
    EXPECT_EQ(names(ReadFavorites(path).value()), (std::vector<std::string>{"Held", "B"}));

    // A write that fails says so and leaves the list as it would have been.
    updated = UpdateFavorites(folder.path() / "no folder" / "Favorites.xml", held, addB);
    EXPECT_TRUE(updated.writeError);
    // The file is missing, which reads as an empty list, so the change starts from nothing and not
    // from the held list.
    EXPECT_EQ(names(updated.list), (std::vector<std::string>{"B"}));
}

} // namespace
} // namespace quintarel
