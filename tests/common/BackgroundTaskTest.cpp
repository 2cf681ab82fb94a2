/*
 * Runs small pieces of work on a BackgroundTask and checks what comes back through wait(), through
 * the finished callback and through the stop token. Latches fix the order of events between the
 * test and the worker, so a broken promise shows as a failed check or a hang, not as a matter of
 * timing.
 */
#include "common/BackgroundTask.h"

#include <gtest/gtest.h>

#include <latch>
#include <new>
#include <stdexcept>

namespace quintarel {
namespace {

TEST(BackgroundTaskTest, HandsBackTheValueOrTheErrorForWhatTheWorkThrew) {
    BackgroundTask<int> task;
    ASSERT_TRUE(task.start([](std::stop_token) { return 42; }));
    auto outcome = task.wait();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, 42);

    // The last entry throws an int, which no handler for std::exception catches, so it needs a
    // catch-all to become Internal.
    const std::pair<std::function<int(std::stop_token)>, Error::Kind> failures[] = {
        {[](std::stop_token) -> int { throw std::bad_alloc(); }, Error::Kind::Memory},
        {[](std::stop_token) -> int { throw std::length_error("too long"); }, Error::Kind::TooLarge},
        {[](std::stop_token) -> int { throw std::runtime_error("broken"); }, Error::Kind::Internal},
        {[](std::stop_token) -> int { throw 7; }, Error::Kind::Internal},
    };
    for (const auto& [work, kind] : failures) {
        // The same task is started again each time, which relies on wait() having taken the
        // outcome before.
        ASSERT_TRUE(task.start(work));
        auto failed = task.wait();
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().kind, kind);
    }
}

TEST(BackgroundTaskTest, TheFinishedCallbackGetsTheOutcomeOnTheWorkersThread) {
    std::latch delivered(1);
    std::optional<int> seen;
    BackgroundTask<int> task;
    ASSERT_TRUE(task.start([](std::stop_token) { return 5; },
                           [&](Expected<int> outcome) {
                               // The write comes before count_down(), which makes it visible to
                               // the thread that returns from delivered.wait().
                               seen = *outcome;
                               delivered.count_down();
                           }));
    delivered.wait();
    EXPECT_EQ(seen, 5);
}

// The owner never waits for work it lets go of: the work here cannot end before the owner has
// destroyed the task and released it, so a waiting destructor would hang the test.
TEST(BackgroundTaskTest, LettingGoAsksTheWorkToStopWithoutWaiting) {
    // Shared and captured by value, since the work goes on after the task is gone and may still be
    // using a latch when the test returns.
    auto release = std::make_shared<std::latch>(1);
    auto stopped = std::make_shared<std::latch>(1);
    {
        BackgroundTask<void> task;
        ASSERT_TRUE(task.start([release, stopped](std::stop_token stop) {
            release->wait();
            if (stop.stop_requested())
                stopped->count_down();
        }));
    }
    release->count_down();
    stopped->wait();
}

TEST(BackgroundTaskTest, WaitForTellsWhetherTheWorkHasEnded) {
    std::latch release(1);
    BackgroundTask<void> task;
    ASSERT_TRUE(task.start([&](std::stop_token) { release.wait(); }));
    EXPECT_FALSE(task.waitFor(std::chrono::milliseconds(1)));
    release.count_down();
    EXPECT_TRUE(task.waitFor(std::chrono::hours(1)));
    // The work holds the latch by reference and the task's destructor does not wait, so this wait
    // must come before the locals go.
    EXPECT_TRUE(task.wait());
}

} // namespace
} // namespace quintarel
