/*
 * Translates caught exceptions into Error values and keeps the program-wide count of background
 * tasks at work.
 */
#include "common/BackgroundTask.h"

#include <atomic>
#include <new>
#include <stdexcept>

namespace quintarel {
namespace {

// Atomic because a task is counted in on the starting thread and usually counted out on its own.
std::atomic<std::size_t> running{0};

} // namespace

Error ErrorFromException(std::exception_ptr failure) {
    try {
        // Needs a non-null pointer. The handlers run from specific to general, since
        // std::exception would also catch the two before it.
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return Error::of(Error::Kind::Memory, "Not enough memory");
    } catch (const std::length_error& error) {
        return Error::of(Error::Kind::TooLarge, error.what());
    } catch (const std::exception& error) {
        return Error::of(Error::Kind::Internal, error.what());
    } catch (...) {
        return Error::of(Error::Kind::Internal, "An unknown failure");
    }
}

std::size_t BackgroundTasksRunning() {
    return running.load();
}

namespace detail {

void CountTaskStarted() {
    ++running;
}

void CountTaskEnded() {
    --running;
}

} // namespace detail
} // namespace quintarel
