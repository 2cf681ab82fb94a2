#include "common/BackgroundTask.h"
#include "common/ScopeGuard.h"
#include "query/QueryRun.h"
#include "query/RowReceiver.h"
#include "query/RunHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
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

// Holds the first rows it is given until let go; keeps each source's letter once, where its rows begin.
class HeldConsumer : public RowReceiver {
public:
    std::string order;
    std::size_t rows = 0;

    void takeRows(ResultTable&& piece) override {
        {
            std::unique_lock lock(mutex_);
            holding_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return letGo_; });
        }
        for (std::size_t row = 0; row < piece.rowCount(); ++row)
            if (order.empty() || order.back() != piece.cell(row, 0)[0])
                order += piece.cell(row, 0)[0];
        rows += piece.rowCount();
    }
    void settle(RowsFate) override {}
    bool holdsWithin(std::chrono::seconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return holding_; });
    }
    void letGo() {
        std::lock_guard lock(mutex_);
        letGo_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool letGo_ = false;
};

// The sources a run has started and how often one of its threads waited for the merge.
struct RunWatch {
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::size_t> started;
    int waits = 0;

    void reach(RunStage stage, std::size_t index) {
        std::lock_guard lock(mutex);
        if (stage == RunStage::SourceStart)
            started.insert(index);
        else if (stage == RunStage::WaitingForMerge)
            ++waits;
        changed.notify_all();
    }
};

// A run with everything it uses, so that a run that never ends can be left behind.
struct HeldRun {
    Query query;
    RunOptions options;
    RunControl control;
    HeldConsumer consumer;
    RunWatch watch;
};

// While the consumer holds the first source's rows, the two other threads stop ahead of it: a
// streamed source after its first piece (the limit being one byte), loaded sources once the window
// of sources ahead of the merge is full. Let go, every row arrives in order.
TEST(ParallelRunTest, SlowConsumerBoundsWhatTheSourcesAheadHold) {
    constexpr std::size_t kRowsEach = 10000;
    constexpr std::size_t kPieceRows = 4096;
    constexpr std::chrono::seconds kFailAfter(30);
    const std::string letters = "abcdefgh";
    test::TempDir folder;
    Query query;
    query.rowExpression = "//i";
    query.columns = {{"v", ""}};
    for (char letter : letters)
        query.files.push_back(
            {folder.write(std::string(1, letter) + ".xml", Items(letter, static_cast<int>(kRowsEach))).string(), true});
    struct Case {
        const char* label;
        RunOptions::Streaming streaming;
        std::set<std::size_t> started; // while the consumer holds
        std::size_t rowsFound;
    };
    const Case cases[] = {
        {"streamed", RunOptions::Streaming::Always, {0, 1, 2}, 3 * kPieceRows},
        {"tree", RunOptions::Streaming::Never, {0, 1, 2, 3, 4, 5}, 6 * kRowsEach},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto held = std::make_shared<HeldRun>();
        held->query = query;
        held->options = RunOptions(3, c.streaming);
        held->options.rowsAheadLimit = 1;
        held->options.faultHook = [watch = &held->watch](RunStage stage, std::size_t index) {
            watch->reach(stage, index);
        };
        BackgroundTask<RunReport> run;
        ASSERT_TRUE(run.start(
            [held](std::stop_token) { return RunQuery(held->query, held->consumer, &held->control, held->options); }));
        const ScopeGuard releaseConsumer([&] { held->consumer.letGo(); }); // whatever fails, the run ends
        ASSERT_TRUE(held->consumer.holdsWithin(kFailAfter)) << "the consumer was never given rows";
        {
            RunWatch& watch = held->watch;
            std::unique_lock lock(watch.mutex);
            ASSERT_TRUE(watch.changed.wait_for(lock, kFailAfter, [&] {
                return watch.waits >= 2 || watch.started.size() > c.started.size();
            })) << "the other threads never waited for the merge";
            EXPECT_EQ(watch.started, c.started) << "sources started while the consumer holds";
        }
        EXPECT_EQ(held->control.rows.load(), c.rowsFound) << "rows found while the consumer holds";
        held->consumer.letGo();
        ASSERT_TRUE(run.waitFor(kFailAfter)) << "the run never ended";
        const auto report = run.wait();
        ASSERT_TRUE(report) << report.error().message;
        ASSERT_FALSE(report->error) << report->error->describe();
        EXPECT_EQ(held->consumer.rows, letters.size() * kRowsEach);
        EXPECT_EQ(held->consumer.order, letters);
    }
}

} // namespace
} // namespace quintarel
