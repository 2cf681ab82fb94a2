#include "query/SplitSourceRun.h"

#include "common/BackgroundTask.h"
#include "common/ScopeGuard.h"
#include "query/StreamedRow.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>

namespace quintarel {
namespace {

// Below this size a source is read on one thread: the scan and the readers' set-up would cost more
// than they gain.
constexpr std::uint64_t kSplitFrom = std::uint64_t{16} << 20;
// What compressed XML is commonly smaller than its content by, to weigh a compressed source.
constexpr std::uint64_t kCompression = 8;
// Parts this big keep every thread busy to the end, each holding few rows ahead of the merge.
constexpr std::uint64_t kPartBytes = std::uint64_t{4} << 20;

// The rows of a part as its reader finds them, until they are handed on.
struct PartRows {
    std::deque<ResultTable> pieces;
    bool ended = false;
};

// The processor time of the calling thread: what a step costs, whatever else shares the cores.
double ThreadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Where a split source's processor time went, for the bench: the scan and the merge are each on one
// thread whatever the cores, the parse is shared among them.
struct PartTimes {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double scan = 0;
    double merge = 0;
    std::atomic<std::uint64_t> parseMicroseconds{0};
    std::size_t parts = 0;

    // On stderr when QUINTAREL_PART_TIMES is set.
    void tell() const {
        if (std::getenv("QUINTAREL_PART_TIMES") == nullptr)
            return;
        const std::chrono::duration<double> source = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "parts %zu: source %.3f s, scan %.3f s, merge %.3f s, parse %.3f s of processor time\n",
                     parts, source.count(), scan, merge, static_cast<double>(parseMicroseconds.load()) / 1e6);
    }
};

struct PartJob {
    std::size_t number;
    xml::SourcePart part;
    PartRows* rows;
};

// The parts are read by workers; this thread scans ahead for the next parts and hands on, in
// document order, what the first part not yet handed has found. A window of parts bounds what is
// held ahead of the merge, however big the source.
class SplitRun {
public:
    SplitRun(const RunPlan& plan, const std::string& path, std::size_t index, xml::SourceSplitter& splitter,
             SourceRows& handed)
        : plan_(plan), path_(path), index_(index), sourceName_(plan.sourceName(path)), splitter_(splitter),
          handed_(handed), windowLimit_(static_cast<std::size_t>(plan.threadsPerSource) * 2 + 1) {}

    std::optional<SourceOutcome> run() {
        std::deque<BackgroundTask<void>> workers;
        // However this is left, the workers are let go and waited for: they use this run's state.
        const ScopeGuard releaseWorkers([&] {
            stopWorkers();
            for (auto& worker : workers)
                (void)worker.wait();
        });
        for (unsigned i = 0; i < plan_.threadsPerSource; ++i)
            if (!workers.emplace_back().start([&](std::stop_token) { work(); }))
                workers.pop_back();
        SourceOutcome outcome;
        outcome.rows = plan_.emptyTable();
        const bool handedAll = !workers.empty() && handOn(outcome);
        stopWorkers();
        for (auto& worker : workers)
            (void)worker.wait();
        workers.clear();
        times_.tell();
        if (handedAll || outcome.cancelled)
            return outcome;
        if (Cancelled(plan_.control)) {
            outcome.cancelled = true;
            return outcome;
        }
        plan_.reach(RunStage::SplitGivenUp, index_);
        if (handedAny_)
            handed_.withdraw();
        if (plan_.control != nullptr) {
            plan_.control->bytesRead.fetch_sub(fileBytesRead_, std::memory_order_relaxed);
            plan_.control->rows.fetch_sub(rowsTaken_, std::memory_order_relaxed);
        }
        return std::nullopt;
    }

private:
    // Scans ahead and hands on what is ready until every part is handed on (true) or a part
    // failed or the run stopped (false).
    bool handOn(SourceOutcome& outcome) {
        std::unique_lock lock(mutex_);
        while (!failed_ && !Cancelled(plan_.control)) {
            if (!scanEnded_ && window_.size() < windowLimit_) {
                lock.unlock();
                const double scanStart = ThreadSeconds();
                auto part = splitter_.next();
                times_.scan += ThreadSeconds() - scanStart;
                countScannedBytes();
                lock.lock();
                if (!part) {
                    scanEnded_ = true;
                    failed_ = failed_ || splitter_.doubtful();
                    continue;
                }
                window_.push_back(std::make_unique<PartRows>());
                waiting_.push_back({times_.parts++, std::move(*part), window_.back().get()});
                changed_.notify_all();
                continue;
            }
            if (window_.empty())
                return scanEnded_;
            PartRows& first = *window_.front();
            if (!first.pieces.empty()) {
                ResultTable piece = std::move(first.pieces.front());
                first.pieces.pop_front();
                lock.unlock();
                handedAny_ = true;
                const double mergeStart = ThreadSeconds();
                const bool wanted = handed_.hand(std::move(piece));
                times_.merge += ThreadSeconds() - mergeStart;
                lock.lock();
                if (!wanted) {
                    outcome.cancelled = true;
                    return false;
                }
            } else if (first.ended) {
                window_.pop_front();
            } else {
                changed_.wait(lock);
            }
        }
        return false;
    }

    // Parts that hold their bytes read none from the file: the scan's reading is the progress.
    void countScannedBytes() {
        if (!splitter_.holdsParts())
            return;
        const std::uint64_t read = splitter_.fileBytesRead();
        fileBytesRead_.fetch_add(read - scannedBytesCounted_, std::memory_order_relaxed);
        if (plan_.control != nullptr)
            plan_.control->bytesRead.fetch_add(read - scannedBytesCounted_, std::memory_order_relaxed);
        scannedBytesCounted_ = read;
    }

    void work() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [&] { return stop_ || failed_ || !waiting_.empty(); });
            if (stop_ || failed_)
                return;
            PartJob job = std::move(waiting_.front());
            waiting_.pop_front();
            lock.unlock();
            const bool read = readPart(job);
            lock.lock();
            if (read)
                job.rows->ended = true;
            else
                failed_ = true;
            changed_.notify_all();
        }
    }

    // Reads one part, queueing its rows piece by piece. False when anything went wrong.
    bool readPart(const PartJob& job) {
        const double start = ThreadSeconds();
        const ScopeGuard timed(
            [&] { times_.parseMicroseconds.fetch_add(static_cast<std::uint64_t>((ThreadSeconds() - start) * 1e6)); });
        try {
            plan_.reach(RunStage::PartStart, job.number);
            ResultTable rows = plan_.emptyTable();
            std::optional<RunError> error;
            bool taken = true;
            std::uint64_t bytes = 0;
            const xml::ParseStatus read = xml::StreamPartRows(
                path_, splitter_.prologue(), job.part, sourceName_, plan_.stream->rows,
                [&](xml::XPathEvaluator& evaluator, xml::Node row, const xml::RowPlace&) {
                    const StreamedRow took = TakeStreamedRow(plan_, evaluator, row, rows, error);
                    if (took == StreamedRow::FilteredOut)
                        return true;
                    if (took != StreamedRow::Taken)
                        return taken = false;
                    if (PieceIsFull(rows))
                        queue(*job.rows, std::exchange(rows, plan_.emptyTable()));
                    return true;
                },
                plan_.readControl(), bytes);
            fileBytesRead_.fetch_add(bytes, std::memory_order_relaxed);
            if (!read || !taken)
                return false;
            if (rows.rowCount() > 0)
                queue(*job.rows, std::move(rows));
            return true;
        } catch (...) {
            return false;
        }
    }

    void queue(PartRows& part, ResultTable&& piece) {
        const std::size_t count = piece.rowCount();
        rowsTaken_.fetch_add(count, std::memory_order_relaxed);
        if (plan_.control != nullptr)
            plan_.control->rows.fetch_add(count, std::memory_order_relaxed);
        std::lock_guard lock(mutex_);
        part.pieces.push_back(std::move(piece));
        changed_.notify_all();
    }

    void stopWorkers() {
        std::lock_guard lock(mutex_);
        stop_ = true;
        changed_.notify_all();
    }

    const RunPlan& plan_;
    const std::string& path_;
    const std::size_t index_;
    const std::string sourceName_;
    xml::SourceSplitter& splitter_;
    SourceRows& handed_;
    const std::size_t windowLimit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<PartRows>> window_; // parts scanned and not yet handed on, in document order
    std::deque<PartJob> waiting_;                  // parts no worker has taken up yet
    bool scanEnded_ = false;
    bool failed_ = false;
    bool stop_ = false;
    bool handedAny_ = false;
    std::atomic<std::uint64_t> fileBytesRead_{0};
    std::uint64_t scannedBytesCounted_ = 0;
    std::atomic<std::size_t> rowsTaken_{0};
    PartTimes times_;
};

} // namespace

std::optional<xml::SourceSplitter> SplitsSafely(const RunPlan& plan, const std::string& path) {
    // A position counts rows across the parts' boundaries, which no part sees.
    if (!plan.stream || plan.stream->position || plan.threadsPerSource < 2 ||
        plan.decoding != xml::Decoding::ByDeclaration || plan.decodingOf(path) != xml::Decoding::ByDeclaration ||
        plan.options.concatenated)
        return std::nullopt;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    const bool anySize = plan.options.partBytes != 0;
    if (error || (!anySize && size < kSplitFrom / kCompression))
        return std::nullopt;
    const auto rows = xml::RowPathSteps::Parse(plan.stream->rows.expression());
    if (!rows)
        return std::nullopt;
    auto splitter = xml::SourceSplitter::Open(path, *rows, anySize ? plan.options.partBytes : kPartBytes,
                                              plan.options.read.maxAttributesPerElement(), plan.threadsPerSource);
    if (!splitter || (!anySize && !splitter->holdsParts() && size < kSplitFrom))
        return std::nullopt;
    return splitter;
}

std::optional<SourceOutcome> StreamSplit(const RunPlan& plan, const std::string& path, std::size_t index,
                                         xml::SourceSplitter& splitter, SourceRows& handed) {
    return SplitRun(plan, path, index, splitter, handed).run();
}

} // namespace quintarel
