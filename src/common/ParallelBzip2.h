#pragma once

// A bzip2 file made of many streams, as parallel compressors and the big public dumps write it,
// decompressed on several threads and handed on in order.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quintarel {

// The file is cut into jobs of about `jobBytes` at the start of a stream, found by its magic; each
// job is decompressed on its own, as streams back to back. A job counts only if its last stream
// ends exactly at the job's end, so a cut where the bytes merely look like a stream's start is never
// taken: the content is that of reading the streams one after the other. Whatever cannot be shown
// so (damaged data, a stream much larger than a job, a job's content past `mostOutput`, a file of
// one stream) is given back to the caller to read in order from where the job begins. At most two
// jobs per thread are held, so that a thread finds the next one ready while the parser catches up.
class ParallelBzip2 {
public:
    struct Sizes {
        std::size_t jobBytes = std::size_t{256} << 10;
        // A stream that goes on further is not one of many small ones: read in order.
        std::size_t mostJobBytes = std::size_t{4} << 20;
        std::size_t mostOutput = std::size_t{16} << 20;
    };

    // Reads the open file `descriptor` (not moved) from its start, with `threads` decompressing.
    ParallelBzip2(int descriptor, unsigned threads, Sizes sizes);
    ~ParallelBzip2();
    ParallelBzip2(const ParallelBzip2&) = delete;
    ParallelBzip2& operator=(const ParallelBzip2&) = delete;

    // Up to `length` bytes of content: the count, 0 at the end; nothing once the rest is to be read
    // in order from handedUpTo() (by the caller, which then also tells why, if it fails).
    std::optional<std::size_t> read(char* buffer, std::size_t length);
    // The offset in the file up to which the content was wholly handed on: progress, and where the
    // caller goes on once it is given the rest.
    std::uint64_t handedUpTo() const { return handedUpTo_; }

private:
    struct Job {
        std::uint64_t begin = 0;
        std::string compressed;
        std::deque<std::string> content; // in blocks, the first handed on up to `handed`
        std::size_t handed = 0;
        bool claimed = false;
        bool done = false;
        bool whole = false;    // its streams ended exactly at its end
        bool giveBack = false; // no job could be cut here: read in order from `begin`
    };

    // Cuts the next jobs until the window is full or the file is cut to its end.
    void cutJobs();
    // The next job from `nextBegin_`, one to give back (a stream too big, the file unreadable), or
    // nothing at the file's end.
    std::unique_ptr<Job> cutJob();
    enum class Ahead { More, Ended, Failed };
    // Reads more of the file into `ahead_`.
    Ahead readAhead();
    void work();

    const int descriptor_;
    const Sizes sizes_;
    const std::size_t windowLimit_;
    std::uint64_t nextBegin_ = 0;  // where the next job begins
    std::string ahead_;            // the file's bytes from nextBegin_ that were read
    std::size_t searchedUpTo_ = 0; // in ahead_: no stream start past jobBytes before it
    bool cutToEnd_ = false;
    std::uint64_t handedUpTo_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Job>> window_; // cut and not yet wholly handed on, in file order
    std::atomic<bool> stop_ = false;          // also heard by a job part-way
    std::vector<std::thread> workers_;
};

} // namespace quintarel
