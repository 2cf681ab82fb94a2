/*
 * Cuts a file at likely stream starts, has worker threads decompress the pieces and gives the
 * results out in file order. The caller's thread does the cutting inside read(), queues the jobs
 * in window_ and waits for the front one; workers claim jobs in work() and decompress them without
 * holding the lock. mutex_ guards window_ and the jobs' flags, while the cutting state, such as
 * ahead_ and nextBegin_, is touched by the reading thread alone. changed_ serves both directions:
 * new jobs and the stop for workers, finished jobs for the reader.
 */
#include "common/ParallelBzip2.h"

#include "common/ScopeGuard.h"

#include <bzlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace quintarel {
namespace {

constexpr std::size_t kReadAhead = std::size_t{256} << 10;
// Output is made in steps this big, so that a stop is heard within one.
constexpr std::size_t kOutputStep = std::size_t{1} << 20;
// "BZh", the block size '1' to '9', then a block's magic (pi) or, for an empty stream, the end's (sqrt pi).
constexpr std::size_t kStreamStartBytes = 10;
constexpr std::string_view kBlockMagic("\x31\x41\x59\x26\x53\x59", 6);
constexpr std::string_view kEndMagic("\x17\x72\x45\x38\x50\x90", 6);

// Where, at or after `from`, the bytes look like a stream's start; npos when none does, with `from`
// moved to where a start may still begin once more bytes are known.
std::size_t FindStreamStart(std::string_view bytes, std::size_t& from) {
    while (true) {
        const std::size_t at = bytes.find("BZh", from);
        if (at == std::string_view::npos) {
            // The last two bytes may be the "B" or "BZ" of a start that is cut short, so they are
            // searched again: after 100 bytes without a match, `from` becomes 98.
            from = std::max(from, bytes.size() - std::min<std::size_t>(bytes.size(), 2));
            return at;
        }
        if (at + kStreamStartBytes > bytes.size()) {
            from = at;
            return std::string_view::npos;
        }
        const std::string_view magic = bytes.substr(at + 4, kBlockMagic.size());
        if (bytes[at + 3] >= '1' && bytes[at + 3] <= '9' && (magic == kBlockMagic || magic == kEndMagic))
            return at;
        from = at + 1;
    }
}

// Decompresses the streams back to back in `in` into blocks of kOutputStep; true only when the
// last one ends exactly at the end of `in`.
bool DecompressStreams(std::string_view in, std::deque<std::string>& blocks, std::size_t mostOutput,
                       const std::atomic<bool>& stop) {
    bz_stream stream{};
    bool open = false;
    const ScopeGuard close([&] {
        if (open)
            BZ2_bzDecompressEnd(&stream);
    });
    std::size_t at = 0;
    // Counting as a full block makes the first pass allocate one.
    std::size_t used = kOutputStep; // of the last block
    bool ended = true;
    while (!stop.load(std::memory_order_relaxed)) {
        if (ended) {
            if (at == in.size()) {
                // Streams share blocks, since `used` carries over from one to the next, so only
                // the last block needs trimming.
                if (!blocks.empty())
                    blocks.back().resize(used);
                return true;
            }
            if (open)
                BZ2_bzDecompressEnd(&stream);
            // Each stream needs a fresh state, the old one being released first. `open` follows
            // the result of the init, so the guard never ends a state that was not set up.
            stream = {};
            open = BZ2_bzDecompressInit(&stream, 0, 0) == BZ_OK;
            if (!open)
                return false;
            ended = false;
        }
        if (used == kOutputStep) {
            // With mostOutput at 16 MiB, sixteen blocks may be filled; needing a seventeenth fails
            // the job.
            if (blocks.size() * kOutputStep >= mostOutput)
                return false;
            blocks.emplace_back(kOutputStep, '\0');
            used = 0;
        }
        const std::size_t usedBefore = used;
        stream.next_in = const_cast<char*>(in.data() + at);
        // avail_in is a 32-bit count, so at most 1 GiB is offered at once; `at` moves on and the
        // next pass offers the rest.
        stream.avail_in = static_cast<unsigned>(std::min<std::size_t>(in.size() - at, 1u << 30));
        stream.next_out = blocks.back().data() + used;
        stream.avail_out = static_cast<unsigned>(kOutputStep - used);
        const int result = BZ2_bzDecompress(&stream);
        at = static_cast<std::size_t>(stream.next_in - in.data());
        used = static_cast<std::size_t>(stream.next_out - blocks.back().data());
        if (result == BZ_STREAM_END)
            ended = true;
        else if (result != BZ_OK || (at == in.size() && used == usedBefore))
            return false; // damaged, or a stream that goes on past the job
    }
    return false;
}

} // namespace

ParallelBzip2::ParallelBzip2(int descriptor, unsigned threads, Sizes sizes)
    : descriptor_(descriptor), sizes_(sizes), windowLimit_(std::size_t{2} * std::max(1u, threads)) {
    // workers_ is the last member declared, so the mutex, the window and the stop flag already
    // exist when the first thread uses them.
    for (unsigned i = 0; i < std::max(1u, threads); ++i)
        workers_.emplace_back([this] { work(); });
}

ParallelBzip2::~ParallelBzip2() {
    {
        // stop_ is atomic, yet it is set under the lock: otherwise a worker that had just found it
        // false, but was not yet asleep, could miss the notification and make join() wait forever.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

std::optional<std::size_t> ParallelBzip2::read(char* buffer, std::size_t length) {
    if (length == 0)
        return 0;
    while (true) {
        cutJobs();
        std::unique_lock lock(mutex_);
        if (window_.empty())
            return 0;
        Job& front = *window_.front();
        // Workers skip such a job and never set `done`, so it must be tested before the wait. It
        // stays at the front, so later calls get the same answer.
        if (front.giveBack)
            return std::nullopt;
        changed_.wait(lock, [&] { return front.done; });
        // Nothing of this job was handed on and handedUpTo_ still equals its begin, so the caller
        // can go on there without losing or repeating content.
        if (!front.whole)
            return std::nullopt;
        while (!front.content.empty()) {
            std::string& block = front.content.front();
            if (front.handed == block.size()) {
                front.content.pop_front();
                front.handed = 0;
                continue;
            }
            const std::size_t count = std::min(length, block.size() - front.handed);
            std::memcpy(buffer, block.data() + front.handed, count);
            front.handed += count;
            return count;
        }
        // A job whose content is used up, or was empty from the start, leads on to the next one;
        // returning 0 here would tell the caller that the content has ended.
        handedUpTo_ = front.begin + front.compressed.size();
        window_.pop_front();
    }
}

void ParallelBzip2::cutJobs() {
    while (!cutToEnd_) {
        {
            // The lock covers only the look at the window, so that workers can go on while cutJob
            // reads the file.
            const std::lock_guard lock(mutex_);
            if (window_.size() >= windowLimit_)
                return;
        }
        std::unique_ptr<Job> job = cutJob();
        if (!job)
            return;
        const std::lock_guard lock(mutex_);
        window_.push_back(std::move(job));
        changed_.notify_all();
    }
}

std::unique_ptr<ParallelBzip2::Job> ParallelBzip2::cutJob() {
    auto job = std::make_unique<Job>();
    job->begin = nextBegin_;
    while (true) {
        // Starts before jobBytes are passed over to keep jobs from being tiny: with 256 KiB and
        // streams of 100 KiB, the first cut falls at 300 KiB. The least value of 1 skips the start
        // that ahead_ itself begins with after a cut, which would give an empty job.
        std::size_t from = std::max({searchedUpTo_, sizes_.jobBytes, std::size_t{1}});
        const std::size_t cut = FindStreamStart(ahead_, from);
        searchedUpTo_ = from;
        if (cut != std::string::npos) {
            job->compressed = ahead_.substr(0, cut);
            ahead_.erase(0, cut);
            nextBegin_ += cut;
            searchedUpTo_ = 0;
            return job;
        }
        // Too many bytes without a cut are treated like a failed read: the rest is given back.
        const Ahead read = ahead_.size() > sizes_.mostJobBytes ? Ahead::Failed : readAhead();
        if (read == Ahead::More)
            continue;
        cutToEnd_ = true;
        if (read == Ahead::Failed) {
            job->giveBack = true;
        } else if (ahead_.empty()) {
            // Only an empty file comes here, because a cut leaves at least the ten bytes of the
            // start it was made at.
            return nullptr;
        } else if (job->begin == 0) {
            job->giveBack = true; // one stream: nothing to share out
        } else {
            nextBegin_ += ahead_.size();
            job->compressed = std::move(ahead_);
            ahead_.clear();
        }
        return job;
    }
}

ParallelBzip2::Ahead ParallelBzip2::readAhead() {
    const std::size_t had = ahead_.size();
    ahead_.resize(had + kReadAhead);
    ssize_t count = 0;
    // pread takes its own offset, so a short read is simply continued by the next call.
    do
        count = ::pread(descriptor_, ahead_.data() + had, kReadAhead, static_cast<off_t>(nextBegin_ + had));
    while (count < 0 && errno == EINTR);
    ahead_.resize(had + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
    return count > 0 ? Ahead::More : count == 0 ? Ahead::Ended : Ahead::Failed;
}

void ParallelBzip2::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        Job* job = nullptr;
        changed_.wait(lock, [&] {
            if (stop_)
                return true;
            // The search runs from the front, so the job the reader needs first is claimed first.
            for (const auto& waiting : window_)
                if (!waiting->claimed && !waiting->giveBack) {
                    job = waiting.get();
                    return true;
                }
            return false;
        });
        if (job == nullptr)
            return;
        job->claimed = true;
        // The job stays valid without the lock: read() does not drop it before `done`, and a
        // growing window moves only the pointers to jobs.
        lock.unlock();
        const bool whole = DecompressStreams(job->compressed, job->content, sizes_.mostOutput, stop_);
        lock.lock();
        job->whole = whole;
        job->done = true;
        changed_.notify_all();
    }
}

} // namespace quintarel
