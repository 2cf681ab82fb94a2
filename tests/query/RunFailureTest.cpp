#include "query/QueryRun.h"
#include "query/RunHelpers.h"

#include <gtest/gtest.h>

#include <latch>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace quintarel {
namespace {

using test::Rows;
using test::RunOver;

const std::vector<std::string> kSources{"<r><i>a</i><i>b</i></r>", "<r><i>c</i></r>", "<r><i>d</i></r>"};
const Rows kAllRows{{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}};

// Throws `thrown` when the run reaches `stage` for source (or thread) `at`.
RunOptions FailingAt(RunStage stage, std::size_t at, std::exception_ptr thrown, unsigned threads) {
    RunOptions options;
    options.threads = threads;
    options.faultHook = [=](RunStage reached, std::size_t index) {
        if (reached == stage && index == at)
            std::rethrow_exception(thrown);
    };
    return options;
}

struct FaultCase {
    const char* label;
    RunStage stage;
    std::size_t at;
    std::exception_ptr thrown;
    RunError::Kind kind;
    const char* message;
};

// Whatever fails inside a run comes back as the run's error, on one thread and on several.
TEST(RunFailureTest, AFailureAnywhereEndsTheRunWithAnError) {
    const FaultCase cases[] = {
        {"memory in a source", RunStage::SourceStart, 1, std::make_exception_ptr(std::bad_alloc()),
         RunError::Kind::OutOfMemory, "Not enough memory"},
        {"memory in the merge", RunStage::Merge, 1, std::make_exception_ptr(std::bad_alloc()),
         RunError::Kind::OutOfMemory, "Not enough memory"},
        {"length in the merge", RunStage::Merge, 2, std::make_exception_ptr(std::length_error("too long")),
         RunError::Kind::TooLarge, "too long"},
        {"anything else in a source", RunStage::SourceStart, 0, std::make_exception_ptr(std::runtime_error("odd")),
         RunError::Kind::Internal, "odd"},
    };
    for (unsigned threads : {1u, 3u}) {
        for (const FaultCase& c : cases) {
            SCOPED_TRACE(std::string(c.label) + " on threads: " + std::to_string(threads));
            auto outcome = RunOver(kSources, "//i", {{"v", ""}}, FailingAt(c.stage, c.at, c.thrown, threads));
            ASSERT_TRUE(outcome.report.error);
            EXPECT_EQ(outcome.report.error->kind, c.kind);
            EXPECT_EQ(outcome.report.error->message, c.message);
        }
    }
}

// Threads that cannot start leave the work to those that did, or to the run's own thread.
TEST(RunFailureTest, ThreadsThatCannotStartChangeNothing) {
    const auto refused =
        std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)));
    for (std::size_t failing : {0u, 1u}) {
        SCOPED_TRACE(failing);
        auto options = FailingAt(RunStage::ThreadStart, failing, refused, 2);
        auto outcome = RunOver(kSources, "//i", {{"v", ""}}, options);
        ASSERT_FALSE(outcome.report.error) << outcome.report.error->describe();
        EXPECT_EQ(outcome.rows, kAllRows);
    }
}

// The column limit holds across sources, where the merge joins their tables, as within one.
TEST(RunFailureTest, AResultPastTheColumnLimitIsAnErrorNotACrash) {
    for (unsigned threads : {1u, 2u}) {
        for (const auto& [sources, limit] : std::vector<std::pair<std::vector<std::string>, std::uint64_t>>{
                 {{"<r><i>abcdef</i></r>", "<r><i>ghijkl</i></r>"}, 10}, {{"<r><i>abcdef</i><i>ghijkl</i></r>"}, 10}}) {
            SCOPED_TRACE(sources.size());
            RunOptions options;
            options.threads = threads;
            options.columnTextLimit = limit;
            auto outcome = RunOver(sources, "//i", {{"v", ""}}, options);
            ASSERT_TRUE(outcome.report.error);
            EXPECT_EQ(outcome.report.error->kind, RunError::Kind::TooLarge);
            EXPECT_EQ(outcome.report.error->describe(),
                      "The result is too large: one column holds more than 4 GiB of text.");
        }
    }
    RunOptions roomy;
    roomy.columnTextLimit = 12;
    EXPECT_FALSE(RunOver({"<r><i>abcdef</i></r>", "<r><i>ghijkl</i></r>"}, "//i", {{"v", ""}}, roomy).report.error);
}

// Chains of nested elements on which "//*//*//*//*" takes minutes: the library merges node sets
// quadratically.
std::string DeepDocument() {
    std::string chain;
    for (int i = 0; i < 200; ++i)
        chain += "<a>";
    for (int i = 0; i < 200; ++i)
        chain += "</a>";
    std::string text = "<r>";
    for (int i = 0; i < 50; ++i)
        text += chain;
    return text + "</r>";
}

// Cancel ends an evaluation inside the library, whether the costly expression picks the rows or
// fills a cell; without that the test would run for minutes.
TEST(RunFailureTest, CancelEndsACostlyEvaluation) {
    test::TempDir folder;
    const std::string path = folder.write("deep.xml", DeepDocument()).string();
    const std::pair<const char*, const char*> queries[] = {
        {"//*//*//*//*", "."}, {"/r", ".//*//*//*//*"}, {"/r", "count(dyn:map(//*, 'count(//*)'))"}};
    for (const auto& [rows, column] : queries) {
        SCOPED_TRACE(rows);
        Query query;
        query.rowExpression = rows;
        query.columns = {{"c", column}};
        query.files = {{path, true}};
        RunControl control;
        std::latch started(1);
        RunOptions options(1, RunOptions::Streaming::Never);
        options.faultHook = [&](RunStage stage, std::size_t) {
            if (stage == RunStage::SourceStart)
                started.count_down();
        };
        ResultTable table;
        RunReport report;
        std::jthread run([&] { report = RunQuery(query, table, &control, options); });
        started.wait();
        control.requestCancel();
        run.join();
        EXPECT_TRUE(report.cancelled);
        EXPECT_FALSE(report.error) << report.error->describe();
        EXPECT_EQ(table.rowCount(), 0u);
    }
}

} // namespace
} // namespace quintarel
