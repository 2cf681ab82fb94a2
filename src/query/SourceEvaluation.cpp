#include "query/SourceEvaluation.h"

#include "query/DocumentEvaluation.h"
#include "query/PlacedRows.h"
#include "query/SplitSourceRun.h"
#include "query/StreamedRow.h"
#include "query/TreeMemory.h"
#include "xml/ConcatenatedDocuments.h"

#include <filesystem>
#include <utility>

namespace quintarel {
namespace {

SourceOutcome LoadSource(const RunPlan& plan, const std::string& path, std::size_t index) {
    plan.reach(RunStage::SourceLoaded, index);
    SourceOutcome outcome;
    outcome.rows = plan.emptyTable();
    if (auto tooBig = WeighFileTree(path, plan.options.memoryAvailable)) {
        outcome.skipped = SkippedSource{path, std::move(*tooBig)};
        return outcome;
    }
    const xml::ReadControl read = plan.readControl();
    auto document = LoadDocument(path, plan.decodingOf(path), read);
    if (!document) {
        if (Cancelled(plan.control))
            outcome.cancelled = true;
        else
            outcome.skipped = SkippedSource{path, document.error().describe()};
        return outcome;
    }
    document->document.setSourceName(plan.sourceName(path));
    NoteDeclaredPrefixes(plan.query, *document, outcome.declaredPrefixes);
    auto evaluated = EvaluateDocument(plan.query, *document, outcome.rows, plan.control);
    if (!evaluated)
        outcome.error = std::move(evaluated).error();
    else
        outcome.cancelled = *evaluated == Evaluated::Cancelled;
    return outcome;
}

// A source of documents back to back: each is loaded and evaluated in turn, its rows numbered on.
// A document that fails skips the rest of the source; the rows before it stay.
SourceOutcome LoadConcatenatedSource(const RunPlan& plan, const std::string& path) {
    SourceOutcome outcome;
    outcome.rows = plan.emptyTable();
    outcome.keepsRowsWhenSkipped = true;
    auto skip = [&](std::string reason) {
        if (Cancelled(plan.control))
            outcome.cancelled = true;
        else
            outcome.skipped = SkippedSource{path, std::move(reason)};
        return outcome;
    };
    auto documents = xml::ConcatenatedDocuments::Open(path, plan.readControl());
    if (!documents)
        return skip(documents.error().describe());
    std::string bytes;
    while (true) {
        auto more = documents->next(bytes);
        if (!more)
            return skip(documents->describe(std::move(more).error()));
        if (!*more)
            return outcome;
        if (auto tooBig = WeighTree(bytes.size(), false, plan.options.memoryAvailable))
            return skip(documents->name() + ": " + *tooBig);
        auto document = LoadDocumentBytes(bytes, path, plan.decoding, plan.readControl().options);
        if (!document)
            return skip(documents->describe(std::move(document).error()));
        document->document.setSourceName(plan.sourceName(path));
        NoteDeclaredPrefixes(plan.query, *document, outcome.declaredPrefixes);
        auto evaluated = EvaluateDocument(plan.query, *document, outcome.rows, plan.control);
        if (!evaluated) {
            outcome.error = std::move(evaluated).error();
            return outcome;
        }
        if (*evaluated == Evaluated::Cancelled) {
            outcome.cancelled = true;
            return outcome;
        }
    }
}

// Reads a source row by row, keeping its outcome, and tells whether the tree must read it again.
class SourceStream {
public:
    SourceStream(const RunPlan& plan, SourceRows& handed) : plan_(plan), stream_(*plan.stream), handed_(handed) {
        outcome_.rows = plan.emptyTable();
        if (stream_.position)
            placed_.emplace(stream_.position->place, stream_.position->acrossTheSource);
    }

    // Takes one row the reader reached; false to stop reading.
    bool take(xml::XPathEvaluator& evaluator, xml::Node row, const xml::RowPlace& place) {
        if (!placed_)
            return takeInTurn(evaluator, row);
        if (Cancelled(plan_.control))
            return !(outcome_.cancelled = true);
        if (stream_.filter) {
            const auto kept = judge(evaluator, *stream_.filter, row);
            if (kept && !*kept && placed_)
                placed_->pass(place);
            if (!kept || !*kept)
                return kept.has_value();
        }
        if (!placed_->admit(place))
            return !placed_->complete();
        auto kept = stream_.position->then ? judge(evaluator, *stream_.position->then, row) : true;
        if (!kept)
            return false;
        if (!placed_->holds())
            return (!*kept || write(AppendRow(plan_.query, evaluator, row, outcome_.rows))) && !placed_->complete();
        std::optional<EvaluatedRow> held;
        if (*kept) {
            // The reader lets the row's subtree go once it moves on: its cells are taken now.
            held.emplace(EvaluatedRow{plan_.emptyTable(), std::nullopt});
            if (auto appended = AppendRow(plan_.query, evaluator, row, held->cells); !appended) {
                if (IsCancel(appended.error()))
                    return !(outcome_.cancelled = true);
                held->error = std::move(appended).error();
            }
        }
        placed_->hold(std::move(held));
        return release();
    }

    // After the reading reached the source's end: the rows still held are decided.
    void finish() {
        if (placed_ && !outcome_.cancelled && !outcome_.error && !rereadByTree_) {
            placed_->finish();
            release();
        }
    }

    SourceOutcome& outcome() { return outcome_; }
    // Whether a predicate failed, or a column did where predicates chose the rows: only the tree
    // knows which error comes first.
    bool rereadByTree() const { return rereadByTree_; }

private:
    // A row kept or not by itself, as a source read in parts takes it.
    bool takeInTurn(xml::XPathEvaluator& evaluator, xml::Node row) {
        switch (TakeStreamedRow(plan_, evaluator, row, outcome_.rows, outcome_.error)) {
        case StreamedRow::Taken:
            return write({});
        case StreamedRow::FilteredOut:
            return true;
        case StreamedRow::Cancelled:
            return !(outcome_.cancelled = true);
        case StreamedRow::FilterFailed:
            rereadByTree_ = true;
            return false;
        case StreamedRow::ColumnFailed:
            rereadByTree_ = stream_.filter.has_value();
            return false;
        }
        return false;
    }

    // Whether `filter` keeps the row; nothing when its evaluation failed or was cancelled.
    std::optional<bool> judge(xml::XPathEvaluator& evaluator, const xml::XPathExpression& filter, xml::Node row) {
        auto kept = evaluator.selectFirst(filter, row);
        if (kept)
            return static_cast<bool>(*kept);
        if (kept.error().kind == Error::Kind::Cancelled)
            outcome_.cancelled = true;
        else
            rereadByTree_ = true;
        return std::nullopt;
    }

    // Counts a row appended to the outcome, or takes its error; hands on a full piece. False to stop.
    bool write(Expected<void, RunError> appended) {
        if (!appended) {
            if (IsCancel(appended.error()))
                return !(outcome_.cancelled = true);
            rereadByTree_ = stream_.filter || (stream_.position && stream_.position->then);
            outcome_.error = std::move(appended).error();
            return false;
        }
        if (plan_.control != nullptr)
            plan_.control->rows.fetch_add(1, std::memory_order_relaxed);
        return handOnFullPiece();
    }

    // Hands on the rows so far once they make a piece; false when the run no longer wants them.
    bool handOnFullPiece() {
        if (PieceIsFull(outcome_.rows) && !handed_.hand(std::exchange(outcome_.rows, plan_.emptyTable())))
            return !(outcome_.cancelled = true);
        return true;
    }

    // Writes the held rows decided so far, in document order; false to stop.
    bool release() {
        while (auto row = placed_->next()) {
            // A row whose cells failed stays, with the cells it did not reach empty, as AppendRow leaves it.
            outcome_.rows.appendTable(std::move(row->cells));
            if (!write(row->error ? Expected<void, RunError>(std::move(*row->error)) : Expected<void, RunError>()))
                return false;
        }
        return true;
    }

    const RunPlan& plan_;
    const StreamPlan& stream_;
    SourceRows& handed_;
    SourceOutcome outcome_;
    std::optional<PlacedRows> placed_;
    bool rereadByTree_ = false;
};

SourceOutcome StreamSource(const RunPlan& plan, const std::string& path, std::size_t index, SourceRows& handed) {
    plan.reach(RunStage::SourceStreamed, index);
    SourceStream stream(plan, handed);
    auto streamed = xml::StreamRows(
        path, plan.sourceName(path), plan.decoding, plan.stream->rows,
        [&](xml::XPathEvaluator& evaluator, xml::Node row, const xml::RowPlace& place) {
            return stream.take(evaluator, row, place);
        },
        plan.readControl());
    if (streamed)
        stream.finish();
    SourceOutcome& outcome = stream.outcome();
    // The tree judges every row's predicates before any column, so which error comes first, and
    // which rows come before it, are its to tell.
    if (stream.rereadByTree() && !Cancelled(plan.control)) {
        handed.withdraw();
        return LoadSource(plan, path, index);
    }
    if (Cancelled(plan.control)) {
        outcome.cancelled = true;
    } else if (!streamed && !outcome.error) {
        // A source that does not read to its end adds no rows, as when it is loaded whole.
        outcome.rows = plan.emptyTable();
        outcome.skipped = SkippedSource{path, streamed.error().describe()};
    }
    return std::move(outcome);
}

// Below this size a source's tree costs little memory and builds faster than a reader goes.
constexpr std::uintmax_t kStreamFrom = 4 << 20;

bool WorthStreaming(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return !error && size >= kStreamFrom;
}

} // namespace

SourceOutcome EvaluateSource(const RunPlan& plan, const std::string& path, std::size_t index, SourceRows& handed) {
    if (plan.control != nullptr)
        plan.control->setCurrentSource(path);
    try {
        plan.reach(RunStage::SourceStart, index);
        if (plan.decodingOf(path) == xml::Decoding::Html) // one document, read whole
            return LoadSource(plan, path, index);
        if (plan.options.concatenated)
            return LoadConcatenatedSource(plan, path);
        if (!plan.stream || !(plan.streamEverySource || WorthStreaming(path)))
            return LoadSource(plan, path, index);
        if (auto splitter = SplitsSafely(plan, path))
            if (auto outcome = StreamSplit(plan, path, index, *splitter, handed))
                return std::move(*outcome);
        return StreamSource(plan, path, index, handed);
    } catch (...) {
        SourceOutcome outcome;
        outcome.error = RunError::FromException(std::current_exception());
        return outcome;
    }
}

} // namespace quintarel
