#include "query/ParallelRun.h"

#include "common/BackgroundTask.h"
#include "common/ScopeGuard.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace quintarel {
namespace {

// Rows handed straight to the merger, on the thread that merges.
class MergedRows : public SourceRows {
public:
    explicit MergedRows(Merger& merger) : merger_(merger) {}
    bool hand(ResultTable&& piece) override { return merger_.takePiece(std::move(piece)); }
    void withdraw() override { (void)merger_.takePiece(std::nullopt); }

private:
    Merger& merger_;
};

// What a source evaluated on a worker thread has handed on and the merger has not taken yet.
struct SourceSlot {
    struct Piece {
        std::optional<ResultTable> rows; // none: the pieces before are withdrawn
        std::size_t bytes;
    };
    std::deque<Piece> pieces;
    std::size_t queuedBytes = 0;
    std::optional<SourceOutcome> outcome;
};

// Sources evaluated on several threads, the calling one among them. Whichever thread finds the
// next source in list order ready merges it, and what follows while that is ready: no thread is
// woken only to merge, and no thread runs further ahead than a few sources or holds more than a few
// pieces of rows ahead of the merge, so memory follows the number of threads.
class ParallelRun {
public:
    ParallelRun(const RunPlan& plan, const std::vector<std::string>& paths, unsigned threads, Merger& merger)
        : plan_(plan), paths_(paths), threads_(threads), window_(static_cast<std::size_t>(threads) * 2),
          merger_(merger), slots_(paths.size()) {}

    void run() {
        std::deque<BackgroundTask<void>> workers;
        // However this is left, the workers are let go and waited for: they use this run's state.
        const ScopeGuard releaseWorkers([&] {
            {
                std::lock_guard lock(mutex_);
                stop_ = true;
                changed_.notify_all();
            }
            for (auto& worker : workers)
                (void)worker.wait();
        });
        for (unsigned i = 0; i + 1 < threads_; ++i) {
            try {
                plan_.reach(RunStage::ThreadStart, i);
            } catch (...) {
                break; // the threads that did start do the same work
            }
            if (!workers.emplace_back().start([&](std::stop_token) { work(); })) {
                workers.pop_back();
                break;
            }
        }
        work();
        // The others merge what they finish: the run is over once they are.
        for (auto& worker : workers)
            (void)worker.wait();
        workers.clear();
    }

    // For a source's rows: queues a piece (none: a withdrawal) and merges what is ready. A source
    // ahead of the merge waits while it holds too much. Returns false when the run has stopped.
    bool queue(SourceSlot& slot, std::size_t index, SourceSlot::Piece piece) {
        std::unique_lock lock(mutex_);
        slot.queuedBytes += piece.bytes;
        slot.pieces.push_back(std::move(piece));
        mergeReady(lock);
        waitForMerge(lock, index, [&] { return stop_ || slot.queuedBytes <= plan_.options.rowsAheadLimit; });
        return !stop_;
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        while (true) {
            waitForMerge(lock, next_, [&] { return stop_ || next_ >= paths_.size() || next_ < merged_ + window_; });
            if (stop_ || next_ >= paths_.size())
                return;
            const std::size_t index = next_++;
            SourceSlot& slot = *(slots_[index] = std::make_unique<SourceSlot>());
            lock.unlock();
            SourceOutcome outcome = evaluate(slot, index);
            lock.lock();
            slot.outcome = std::move(outcome);
            mergeReady(lock);
        }
    }

    SourceOutcome evaluate(SourceSlot& slot, std::size_t index);

    // Waits until `ready`. A test hears of the wait first, without the lock, so that its hook
    // cannot hold up the other threads.
    template <typename Ready> void waitForMerge(std::unique_lock<std::mutex>& lock, std::size_t index, Ready ready) {
        if (ready())
            return;
        lock.unlock();
        plan_.reach(RunStage::WaitingForMerge, index);
        lock.lock();
        changed_.wait(lock, ready);
    }

    // Merges, in list order, whatever is ready, unless another thread is at it: that one goes on
    // to what this one made ready, as it looks again under the lock after each step.
    void mergeReady(std::unique_lock<std::mutex>& lock) {
        if (merging_)
            return;
        merging_ = true;
        while (!stop_ && merged_ < paths_.size() && slots_[merged_] != nullptr) {
            SourceSlot& slot = *slots_[merged_];
            bool goOn = true;
            if (!slot.pieces.empty()) {
                SourceSlot::Piece piece = std::move(slot.pieces.front());
                slot.pieces.pop_front();
                slot.queuedBytes -= piece.bytes;
                changed_.notify_all(); // its source may wait for room
                lock.unlock();
                goOn = merger_.takePiece(std::move(piece.rows));
                lock.lock();
            } else if (slot.outcome) {
                SourceOutcome outcome = std::move(*slot.outcome);
                slots_[merged_].reset();
                lock.unlock();
                goOn = merger_.take(std::move(outcome), plan_, merged_);
                lock.lock();
                ++merged_;
                changed_.notify_all(); // room for another source
            } else {
                break;
            }
            if (!goOn) {
                stop_ = true;
                changed_.notify_all();
            }
        }
        merging_ = false;
    }

    const RunPlan& plan_;
    const std::vector<std::string>& paths_;
    const unsigned threads_;
    const std::size_t window_;
    Merger& merger_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<SourceSlot>> slots_; // set while a source is evaluated or waits to be merged
    std::size_t next_ = 0;
    std::size_t merged_ = 0;
    bool merging_ = false;
    bool stop_ = false;
};

// Rows queued in a source's slot, merged as soon as the source is next in list order.
class QueuedRows : public SourceRows {
public:
    QueuedRows(ParallelRun& run, SourceSlot& slot, std::size_t index) : run_(run), slot_(slot), index_(index) {}
    bool hand(ResultTable&& piece) override {
        const std::size_t bytes = piece.memoryBytes();
        return run_.queue(slot_, index_, {std::move(piece), bytes});
    }
    void withdraw() override { (void)run_.queue(slot_, index_, {std::nullopt, 0}); }

private:
    ParallelRun& run_;
    SourceSlot& slot_;
    std::size_t index_;
};

SourceOutcome ParallelRun::evaluate(SourceSlot& slot, std::size_t index) {
    QueuedRows handed(*this, slot, index);
    return EvaluateSource(plan_, paths_[index], index, handed);
}

} // namespace

void EvaluateOneByOne(const RunPlan& plan, const std::vector<std::string>& paths, Merger& merger) {
    MergedRows handed(merger);
    for (std::size_t index = 0; index < paths.size(); ++index)
        if (Cancelled(plan.control) || !merger.take(EvaluateSource(plan, paths[index], index, handed), plan, index))
            return;
}

void EvaluateInParallel(const RunPlan& plan, const std::vector<std::string>& paths, unsigned threads, Merger& merger) {
    ParallelRun(plan, paths, threads, merger).run();
}

} // namespace quintarel
