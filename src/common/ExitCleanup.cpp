/*
 * Keeps a fixed table of paths that are unlinked when the process ends through exit() or a handled
 * signal. Marking copies a path into a free slot, and the mark object holds that slot's index
 * until it is destroyed or moved from. The exit hook and the signal handler walk the same table
 * and go by each slot's state.
 */
#include "common/ExitCleanup.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <unistd.h>
#include <utility>

namespace quintarel {
namespace {

// A signal handler may only read memory it cannot see half-written: each path is copied into a
// fixed slot that turns live once it is whole.
struct Slot {
    enum State : int { Free, Filling, Live };
    std::atomic<int> state{Free};
    std::array<char, PATH_MAX> path{};
};
// A lock here could deadlock: the handler may interrupt the very thread that holds it.
static_assert(std::atomic<int>::is_always_lock_free);

std::array<Slot, 32> slots;

void RemoveMarked() {
    for (Slot& slot : slots)
        if (slot.state.load() == Slot::Live)
            ::unlink(slot.path.data());
}

extern "C" void RemoveMarkedAndEnd(int signal) {
    RemoveMarked();
    // The handler was reset as it ran: the signal, blocked until it returns, then ends the process.
    ::raise(signal);
}

int Mark(const std::filesystem::path& path) {
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(RemoveMarked); });
    const std::string& text = path.native();
    // The terminating null needs a byte too, so a path of PATH_MAX characters already does not fit
    // and goes unmarked.
    if (text.size() >= PATH_MAX)
        return -1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        int free = Slot::Free;
        // The exchange lets one thread alone claim a free slot; the handler reads the path only
        // after the store of Live, which must follow the copy.
        if (slots[i].state.compare_exchange_strong(free, Slot::Filling)) {
            std::memcpy(slots[i].path.data(), text.c_str(), text.size() + 1);
            slots[i].state.store(Slot::Live);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Unmark(int slot) {
    if (slot >= 0)
        slots[static_cast<std::size_t>(slot)].state.store(Slot::Free);
}

} // namespace

MarkedForRemoval::MarkedForRemoval(const std::filesystem::path& path) : slot_(Mark(path)) {}

MarkedForRemoval::~MarkedForRemoval() {
    Unmark(slot_);
}

MarkedForRemoval::MarkedForRemoval(MarkedForRemoval&& other) noexcept : slot_(std::exchange(other.slot_, -1)) {}

MarkedForRemoval& MarkedForRemoval::operator=(MarkedForRemoval&& other) noexcept {
    if (this != &other) {
        // Frees the slot held so far, or it would stay Live with no owner and its path would still
        // be removed at exit.
        Unmark(slot_);
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
}

void RemoveMarkedFilesOnEndingSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction removal {};
        removal.sa_handler = RemoveMarkedAndEnd;
        removal.sa_flags = SA_RESETHAND;
        sigemptyset(&removal.sa_mask);
        ::sigaction(signal, &removal, nullptr);
    }
}

int CreateMarkedFile(const std::string& stem, mode_t mode, std::filesystem::path& made, MarkedForRemoval& mark) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (;;) {
        // Sixteen hex digits and the terminating null.
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
        made = stem + suffix;
        mark = MarkedForRemoval(made);
        const int descriptor = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0)
            return descriptor;
        const int error = errno;
        // On EEXIST the file at this path is not ours, so the mark must go or that file would be
        // removed; the loop then tries another suffix.
        mark = MarkedForRemoval();
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
}

} // namespace quintarel
