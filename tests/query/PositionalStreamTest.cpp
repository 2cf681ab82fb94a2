#include "query/QueryRun.h"
#include "query/RunHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <utility>

namespace quintarel {
namespace {

using test::Streams;
using test::TempDir;

// Rows under several parents, an empty parent, parents at different depths and a row outside any.
const char* const kShelves = "<r>"
                             "<Tags n='t1'><Tag n='1' a='y'/><Tag n='2'/><Tag n='3' a='y'/><Tag n='4'/></Tags>"
                             "<Tags n='t2'/>"
                             "<Tags n='t3'><Tag n='5'/></Tags>"
                             "<s><Tags n='t4'><x/><Tag n='6' a='y'/>text<Tag n='7'/><Tag n='8' a='y'/></Tags></s>"
                             "<Tag n='9'/>"
                             "</r>";
// Rows that are parents of rows: the outer row x1 is its parent's last, decided only at the end.
const char* const kNested = "<r><x n='1'><x n='2'><x n='3'/><x n='4'/></x><y/><x n='5'><x n='6'/></x></x></r>";
// The same with a later sibling of x1, so that x1 is dropped only when x7 comes.
const char* const kNestedThenSibling =
    "<r><x n='1'><x n='2'><x n='3'/><x n='4'/></x><x n='5'><x n='6'/></x></x><x n='7'/></r>";

// A parent whose only row is filtered out before counting, then one whose first row is.
const char* const kFiltered = "<r><p><Tag n='1' a=''/></p><p><Tag n='2'/><Tag n='3' a=''/></p></r>";

// A document of more than 4 MB, big enough to be streamed when the run chooses by size.
std::string BigShelves() {
    std::string text = "<r>";
    for (int k = 0; k < 2000; ++k) {
        const std::string n = std::to_string(k);
        text += "<Tags n='" + n + "'><Tag n='" + n + ".1'/><Tag n='" + n + ".2' a='y'/><Tag n='" + n +
                ".3' a='y'/><pad>" + std::string(2100, '.') + "</pad></Tags>";
    }
    return text + "</r>";
}

Query QueryOver(const std::string& rows, const std::filesystem::path& file, const char* column = "@n") {
    Query query;
    query.rowExpression = rows;
    query.columns = {{"n", column}};
    query.files = {{file.string(), true}};
    return query;
}

struct PositionCase {
    const char* rows;
    bool streams;
};

// Every form a position may take, alone and with predicates judged on the row before or after it;
// and the positions that only the tree answers. The reader's rows must be the tree's, also where
// the run chooses the reader by the source's size.
const PositionCase kPositionCases[] = {
    {"//Tag[1]", true},
    {"//Tags/Tag[2]", true},
    {"//Tag[3]", true},
    {"//Tag[position() = 2]", true},
    {"//Tag[position() < 3]", true},
    {"//Tag[position() <= 2]", true},
    {"//Tag[position()<=1]", true},
    {"//Tag[last()]", true},
    {"//Tag[position() = last()]", true},
    {"//Tag[0]", true},
    {"//Tag[position() < 0]", true},
    {"//Tag[99999999999999999999]", true},
    {"//Tag[position() <= 99999999999999999999]", true},
    {"//Tag[007]", true},
    {"//Tag[@a][2]", true},
    {"//Tag[@a][last()]", true},
    {"//Tag[2][@a]", true},
    {"//Tag[last()][@a]", true},
    {"//Tag[@a][position() < 3][not(@b)]", true},
    {"//x[1]", true},
    {"//x[last()]", true},
    {"/r/Tags/Tag[last()]", true},
    {"(//Tag)[1]", true},
    {"(//Tag)[3]", true},
    {"(/r/Tags/Tag)[position() < 3]", true},
    {"(//Tag)[position() <= 3]", true},
    {"(//Tag[@a])[2]", true},
    {"(//Tag)[@a][2]", true},
    {"(//Tag)[2][@a]", true},
    {"(//Tag)[last()]", true},
    {"(//Tag)[0]", true},
    {"(//x | //Tag)[2]", true},
    // The tree's alone: a position inside a comparison or a function, or a second position.
    {"//Tag[last() > 1]", false},
    {"//Tag[position() != 2]", false},
    {"//Tag[not(position() = 1)]", false},
    {"//Tag[position() mod 2]", false},
    {"//Tag[position() > 1]", false},
    {"//Tag[last() - 1]", false},
    {"//Tag[1][2]", false},
    {"//Tag[1][last()]", false},
    {"//Tag[1.5]", false},
    {"//Tag[1.0]", false},
    {"(//Tag[1])[2]", false},
    {"(//Tag)[@a]", false},
    {"//x | //Tag[1]", false},
    {"/descendant::Tag[1]", false},
};

TEST(PositionalStreamTest, PositionsGiveTheTreesRows) {
    TempDir folder;
    const std::filesystem::path small[] = {folder.write("shelves.xml", kShelves), folder.write("nested.xml", kNested),
                                           folder.write("filtered.xml", kFiltered),
                                           folder.write("sibling.xml", kNestedThenSibling)};
    const auto big = folder.write("big.xml", BigShelves());
    ASSERT_GE(std::filesystem::file_size(big), std::uintmax_t{4} << 20);
    for (const PositionCase& c : kPositionCases) {
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(Streams(QueryOver(c.rows, big)), c.streams);
        for (const auto& file : small) {
            SCOPED_TRACE(file.filename().string());
            const Query query = QueryOver(c.rows, file);
            EXPECT_EQ(test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::Always}),
                      test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::Never}));
        }
        // Chosen by size: the big source is streamed when the query allows.
        const Query query = QueryOver(c.rows, big);
        const std::string tree = test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::Never});
        EXPECT_EQ(test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::BigSources}), tree);
    }
}

// What the rows of the nested documents are: per parent, and in document order however late a
// parent's last row is decided.
TEST(PositionalStreamTest, CountsPerParentInDocumentOrder) {
    struct Case {
        const char* document;
        const char* rows;
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        {kShelves, "//Tag[2]", {"2", "7"}},
        {kShelves, "//Tag[last()]", {"4", "5", "8", "9"}},
        {kShelves, "//Tag[position() <= 2]", {"1", "2", "5", "6", "7", "9"}},
        {kNested, "//x[last()]", {"1", "4", "5", "6"}},
        {kNestedThenSibling, "//x[last()]", {"4", "5", "6", "7"}},
        {kNested, "//x[1]", {"1", "2", "3", "6"}},
        {kFiltered, "//Tag[@a][2]", {}},
        {kFiltered, "//Tag[@a][last()]", {"1", "3"}},
    };
    TempDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        const Query query = QueryOver(c.rows, folder.write("doc.xml", c.document));
        ASSERT_TRUE(Streams(query));
        ResultTable table;
        const RunReport report = RunQuery(query, table, nullptr, RunOptions{1, RunOptions::Streaming::Always});
        ASSERT_FALSE(report.error) << report.error->describe();
        std::vector<std::string> cells;
        for (const auto& row : test::RowsOf(table))
            cells.push_back(row.at(1));
        EXPECT_EQ(cells, c.cells);
    }
}

// A row held for last() has its cells evaluated before it is known to be kept: the error of a row
// that a later one replaces is no error, that of the last row is the tree's.
TEST(PositionalStreamTest, AHeldRowsErrorCountsOnlyWhenItIsKept) {
    const char* const column = "matches(@n, @p)";
    struct Case {
        const char* document;
        bool fails;
    };
    const Case cases[] = {
        {"<r><i n='1' p='('/><i n='2' p='.'/></r>", false},
        {"<r><i n='1' p='.'/><i n='2' p='('/></r>", true},
        {"<r><s><i n='1' p='('/></s><s><i n='2' p='('/><i n='3' p='.'/></s></r>", true},
    };
    TempDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        const Query query = QueryOver("//i[last()]", folder.write("doc.xml", c.document), column);
        const std::string tree = test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::Never});
        EXPECT_EQ(tree.find("error ") != std::string::npos, c.fails) << tree;
        EXPECT_EQ(test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::Always}), tree);
    }
}

// A position over the whole source ends the reading once its rows are had.
TEST(PositionalStreamTest, APositionOverTheSourceStopsReadingEarly) {
    TempDir folder;
    const auto big = folder.write("big.xml", BigShelves());
    for (const char* rows : {"(//Tag)[2]", "(//Tag[@a])[position() < 4]"}) {
        SCOPED_TRACE(rows);
        const Query query = QueryOver(rows, big);
        RunControl control;
        ResultTable table;
        const RunReport report = RunQuery(query, table, &control, RunOptions{1, RunOptions::Streaming::BigSources});
        EXPECT_FALSE(report.error);
        EXPECT_TRUE(report.skipped.empty());
        EXPECT_LT(control.bytesRead.load(), std::filesystem::file_size(big) / 4);
        EXPECT_EQ(test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::Never}),
                  test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::BigSources}));
    }
}

// Which way a source is read when the run chooses by size: a small one is loaded whole, a big one
// streamed.
TEST(PositionalStreamTest, TheSourcesSizeChoosesTheReader) {
    TempDir folder;
    Query query = QueryOver("//Tag[1]", folder.write("small.xml", kShelves));
    query.files.push_back({folder.write("big.xml", BigShelves()).string(), true});
    std::set<std::pair<RunStage, std::size_t>> reached;
    RunOptions options{1, RunOptions::Streaming::BigSources};
    options.faultHook = [&](RunStage stage, std::size_t source) {
        if (stage == RunStage::SourceLoaded || stage == RunStage::SourceStreamed)
            reached.emplace(stage, source);
    };
    ResultTable table;
    const RunReport report = RunQuery(query, table, nullptr, options);
    ASSERT_FALSE(report.error);
    const std::set<std::pair<RunStage, std::size_t>> expected = {{RunStage::SourceLoaded, 0},
                                                                 {RunStage::SourceStreamed, 1}};
    EXPECT_EQ(reached, expected);
}

} // namespace
} // namespace quintarel
