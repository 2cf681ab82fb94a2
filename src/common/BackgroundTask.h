#pragma once

#include "common/Expected.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

namespace quintarel {

// The error for an exception caught at a layer's edge: not enough memory, a size past a limit
// (std::length_error), or anything else with its own words.
Error ErrorFromException(std::exception_ptr failure);

// How many background tasks of the whole program are still at work (finished or not yet collected
// ones do not count). A library must not be torn down under one.
std::size_t BackgroundTasksRunning();

namespace detail {
void CountTaskStarted();
void CountTaskEnded();
} // namespace detail

// Work on a thread of its own. Its outcome, the work's value or the error for any exception it
// threw, goes to the `finished` callback on that thread, or waits for the owner to collect it.
// Asking it to stop never waits. An owner that lets go of a task still at work (destroys or
// restarts it) asks it to stop and leaves it to end on its own: its outcome is then dropped and it
// never touches the owner again, as long as `work` holds nothing of the owner's by reference.
template <typename T> class BackgroundTask {
public:
    using Outcome = Expected<std::conditional_t<std::is_void_v<T>, std::monostate, T>>;
    using Finished = std::function<void(Outcome)>;

    BackgroundTask() = default;
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;
    ~BackgroundTask() { requestStop(); }

    // Starts `work(token)` after letting go of any earlier work. Returns false when no thread could
    // be started: the task has then ended with that error (given to `finished` here, on the
    // caller's thread).
    bool start(std::function<T(std::stop_token)> work, Finished finished = {}) {
        requestStop();
        state_ = std::make_shared<State>();
        state_->finished = std::move(finished);
        detail::CountTaskStarted();
        try {
            std::thread([state = state_, work = std::move(work)] { Run(*state, work); }).detach();
            return true;
        } catch (...) {
            detail::CountTaskEnded();
            state_->deliver(ErrorFromException(std::current_exception()));
            return false;
        }
    }

    // Asks the work to stop through its token; returns at once.
    void requestStop() {
        if (state_)
            state_->stop.request_stop();
    }

    // Waits up to `timeout` for the outcome; true when it is in (or was given to `finished`).
    bool waitFor(std::chrono::milliseconds timeout) {
        if (!state_)
            return true;
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, timeout, [&] { return state_->ended; });
    }

    // Waits for the work to end and takes its outcome. Not for a window's thread, nor when a
    // `finished` callback was given (that took the outcome).
    Outcome wait() {
        // Let go of the state only after its lock: the work may already have let go of its share.
        const std::shared_ptr<State> state = std::move(state_);
        std::unique_lock lock(state->mutex);
        state->changed.wait(lock, [&] { return state->ended; });
        return std::move(*state->outcome);
    }

private:
    struct State {
        std::stop_source stop;
        Finished finished;
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<Outcome> outcome;
        bool ended = false;

        void deliver(Outcome result) {
            if (finished) {
                try {
                    finished(std::move(result));
                } catch (...) {
                    // A callback that throws has nowhere to report to; the outcome is dropped.
                }
                result = Error::of(Error::Kind::Internal, "given to the callback");
            }
            std::lock_guard lock(mutex);
            outcome.emplace(std::move(result));
            ended = true;
            changed.notify_all();
        }
    };

    static void Run(State& state, const std::function<T(std::stop_token)>& work) {
        std::optional<Outcome> result;
        try {
            if constexpr (std::is_void_v<T>) {
                work(state.stop.get_token());
                result.emplace(std::monostate{});
            } else {
                result.emplace(work(state.stop.get_token()));
            }
        } catch (...) {
            result.emplace(ErrorFromException(std::current_exception()));
        }
        state.deliver(std::move(*result));
        detail::CountTaskEnded();
    }

    std::shared_ptr<State> state_;
};

} // namespace quintarel
