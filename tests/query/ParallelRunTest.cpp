#include "query/QueryRun.h"
#include "query/RunHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quintarel {
namespace {

// Rows of `count` items, each holding its source's letter.
std::string Items(char source, int count) {
    std::string text = "<r>";
    for (int i = 0; i < count; ++i)
        text += std::string("<i>") + source + "</i>";
    return text + "</r>";
}

// The first source starts only once the others have found all their rows: its rows still come
// first, as in a run of one source after the other.
TEST(ParallelRunTest, RowsComeOutInSourceOrderWhateverFinishesFirst) {
    test::TempDir folder;
    Query query;
    query.rowExpression = "//i";
    query.columns = {{"v", ""}};
    const std::pair<char, int> sources[] = {{'a', 3}, {'b', 200}, {'c', 5}};
    for (const auto& [letter, count] : sources)
        query.files.push_back({folder.write(std::string(1, letter) + ".xml", Items(letter, count)).string(), true});
    for (auto streaming : {RunOptions::Streaming::Never, RunOptions::Streaming::Always}) {
        SCOPED_TRACE(streaming == RunOptions::Streaming::Never ? "tree" : "streamed");
        RunControl control;
        RunOptions options(3, streaming);
        options.faultHook = [&](RunStage stage, std::size_t index) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            if (stage == RunStage::SourceStart && index == 0)
                while (control.rows.load() < 205 && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
        };
        ResultTable table;
        const RunReport report = RunQuery(query, table, &control, options);
        ASSERT_FALSE(report.error) << report.error->describe();
        ASSERT_EQ(table.rowCount(), 208u);
        std::string order; // each source's letter once, where its rows begin
        for (const auto& row : test::RowsOf(table))
            if (order.empty() || order.back() != row[1][0])
                order += row[1][0];
        EXPECT_EQ(order, "abc");
    }
}

} // namespace
} // namespace quintarel
