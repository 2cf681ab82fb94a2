#include "query/SourceEvaluation.h"

#include "query/DocumentEvaluation.h"
#include "query/SplitSourceRun.h"
#include "query/StreamedRow.h"
#include "query/TreeMemory.h"
#include "xml/ConcatenatedDocuments.h"

#include <filesystem>
#include <utility>

namespace quintarel {
namespace {

SourceOutcome LoadSource(const RunPlan& plan, const std::string& path) {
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
        auto document = LoadDocumentBytes(bytes, path, plan.decoding, plan.options.read);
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

SourceOutcome StreamSource(const RunPlan& plan, const std::string& path, SourceRows& handed) {
    SourceOutcome outcome;
    outcome.rows = plan.emptyTable();
    bool failedAfterFilter = false;
    const xml::ReadControl read = plan.readControl();
    auto streamed = xml::StreamRows(
        path, plan.sourceName(path), plan.decoding, plan.stream->rows,
        [&](xml::XPathEvaluator& evaluator, xml::Node row) {
            switch (TakeStreamedRow(plan, evaluator, row, outcome.rows, outcome.error)) {
            case StreamedRow::Taken:
                break;
            case StreamedRow::FilteredOut:
                return true;
            case StreamedRow::Cancelled:
                return !(outcome.cancelled = true);
            case StreamedRow::FilterFailed:
                failedAfterFilter = true;
                return false;
            case StreamedRow::ColumnFailed:
                failedAfterFilter = plan.stream->filter.has_value();
                return false;
            }
            if (PieceIsFull(outcome.rows) && !handed.hand(std::exchange(outcome.rows, plan.emptyTable())))
                return !(outcome.cancelled = true);
            return true;
        },
        plan.readControl());
    // The tree judges every row's predicates before any column, so which error comes first, and
    // which rows come before it, are its to tell.
    if (failedAfterFilter && !Cancelled(plan.control)) {
        handed.withdraw();
        return LoadSource(plan, path);
    }
    if (Cancelled(plan.control)) {
        outcome.cancelled = true;
    } else if (!streamed && !outcome.error) {
        // A source that does not read to its end adds no rows, as when it is loaded whole.
        outcome.rows = plan.emptyTable();
        outcome.skipped = SkippedSource{path, streamed.error().describe()};
    }
    return outcome;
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
            return LoadSource(plan, path);
        if (plan.options.concatenated)
            return LoadConcatenatedSource(plan, path);
        if (!plan.stream || !(plan.streamEverySource || WorthStreaming(path)))
            return LoadSource(plan, path);
        if (auto splitter = SplitsSafely(plan, path))
            if (auto outcome = StreamSplit(plan, path, index, *splitter, handed))
                return std::move(*outcome);
        return StreamSource(plan, path, handed);
    } catch (...) {
        SourceOutcome outcome;
        outcome.error = RunError::FromException(std::current_exception());
        return outcome;
    }
}

} // namespace quintarel
