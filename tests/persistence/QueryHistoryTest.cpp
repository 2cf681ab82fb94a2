/*
 * Checks the list of recent queries in memory, where remembering one reorders and trims a vector,
 * and on disk, where a written list must read back equal. The in-memory cases are bare names that
 * one helper turns into full queries, for the starting list and the expected one alike. Each test
 * builds its own data and depends on no other.
 */
#include "persistence/QueryHistory.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

std::vector<RecentQuery> Queries(const std::vector<std::string>& names) {
    std::vector<RecentQuery> queries;
    for (const std::string& name : names)
        queries.push_back({"//" + name, "<Columns/>"});
    return queries;
}

TEST(QueryHistoryTest, TheLatestComesFirstOnceAndTheOldestGoPastTheLimit) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        RecentQuery remembered;
        std::vector<std::string> after;
    };
    std::vector<std::string> full;
    for (int i = 0; i < 20; ++i)
        full.push_back("q" + std::to_string(i));
    std::vector<std::string> fullAfterNew = {"new"};
    // A new query on top of twenty would make 21, so the expected list is new, q0 to q18; end() -
    // 1 leaves out q19, the oldest because the latest stands first.
    fullAfterNew.insert(fullAfterNew.end(), full.begin(), full.end() - 1);
    const Case cases[] = {
        {"into an empty history", {}, {"//a", "<Columns/>"}, {"a"}},
        {"a new one goes first", {"a", "b"}, {"//c", "<Columns/>"}, {"c", "a", "b"}},
        {"a repeated one moves up", {"a", "b", "c"}, {"//b", "<Columns/>"}, {"b", "a", "c"}},
        {"a full history drops its oldest", full, {"//new", "<Columns/>"}, fullAfterNew},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RecentQuery> history = Queries(c.before);
        RememberQuery(history, c.remembered);
        EXPECT_EQ(history, Queries(c.after));
    }
    // The same expression with other columns is another query.
    std::vector<RecentQuery> history = Queries({"a"});
    RememberQuery(history, {"//a", "<Columns><Column/></Columns>"});
    EXPECT_EQ(history.size(), 2u);
}

TEST(QueryHistoryTest, WhatIsWrittenReadsBackExactly) {
    test::TempDir folder;
    const auto path = folder.path() / "History.xml";
    // No file exists yet: a missing history reads as an empty list, not as an error.
    EXPECT_EQ(ReadQueryHistory(path).value(), std::vector<RecentQuery>());
    // Holds what a plain XML round trip would alter: a CR LF that a parser turns into LF, a form
    // feed, outer spaces and empty columns.
    const std::vector<RecentQuery> history = {
        {"//a[. = '<&>\r\n']\x0C", "<Columns><Column><Name>x</Name><xPath>@y</xPath></Column></Columns>"},
        {"  //b  ", ""}};
    ASSERT_TRUE(WriteQueryHistory(path, history));
    EXPECT_EQ(ReadQueryHistory(path).value(), history);
}

} // namespace
} // namespace quintarel
