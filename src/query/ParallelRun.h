#pragma once

// Sources evaluated one after the other or on several threads, and the merger that takes their
// rows in list order whichever finishes first.

#include "query/QueryRun.h"
#include "query/RowReceiver.h"
#include "query/SourceEvaluation.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quintarel {

// Takes the sources' rows and outcomes in list order, whichever thread produced them, and stops at
// the first error or cancellation exactly where a run of one source after the other would have stopped.
class Merger {
public:
    Merger(RowReceiver& receiver, RunReport& report, RunControl* control)
        : receiver_(receiver), report_(report), control_(control) {}

    // A piece of the source under way, or (none) the withdrawal of its pieces so far. Returns false
    // when the run ends here.
    bool takePiece(std::optional<ResultTable> piece) {
        try {
            if (piece)
                receiver_.takeRows(std::move(*piece));
            else
                receiver_.settle(RowsFate::Withdrawn);
            return true;
        } catch (...) {
            report_.error = RunError::FromException(std::current_exception());
            return false;
        }
    }

    // The end of a source. Returns false when the run ends here.
    bool take(SourceOutcome outcome, const RunPlan& plan, std::size_t index) {
        if (report_.error) // a piece of this source could not be taken
            return false;
        try {
            plan.reach(RunStage::Merge, index);
            return merge(std::move(outcome));
        } catch (...) {
            report_.error = RunError::FromException(std::current_exception());
            return false;
        }
    }

    bool evaluatedAny() const { return evaluatedAny_; }
    const std::set<std::string>& declaredPrefixes() const { return declared_; }

private:
    bool merge(SourceOutcome outcome) {
        if (outcome.cancelled) {
            receiver_.settle(RowsFate::Withdrawn);
            report_.cancelled = true;
            return false;
        }
        if (outcome.skipped)
            report_.skipped.push_back(std::move(*outcome.skipped));
        else
            evaluatedAny_ = true;
        declared_.merge(outcome.declaredPrefixes);
        if (outcome.rows.rowCount() > 0)
            receiver_.takeRows(std::move(outcome.rows));
        if (control_ != nullptr)
            ++control_->sourcesDone;
        if (outcome.error) {
            receiver_.settle(RowsFate::EndedByError);
            report_.error = std::move(outcome.error);
            return false;
        }
        // A source that does not read to its end adds no rows, as when it is loaded whole; but the
        // documents of a source that holds several stand each on its own.
        receiver_.settle(outcome.skipped && !outcome.keepsRowsWhenSkipped ? RowsFate::Withdrawn : RowsFate::Kept);
        return true;
    }

    RowReceiver& receiver_;
    RunReport& report_;
    RunControl* control_;
    bool evaluatedAny_ = false;
    std::set<std::string> declared_;
};

// Evaluates the sources one after the other on this thread, merging each as it ends.
void EvaluateOneByOne(const RunPlan& plan, const std::vector<std::string>& paths, Merger& merger);

// Evaluates the sources on `threads` threads, this one among them, merging them in list order.
void EvaluateInParallel(const RunPlan& plan, const std::vector<std::string>& paths, unsigned threads, Merger& merger);

} // namespace quintarel
