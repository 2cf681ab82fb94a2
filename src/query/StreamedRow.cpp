/*
 * Judges one row by the plan's filter, appends its cells when it is kept, and tells by the return
 * value what became of it; a second function tells when the gathered rows are enough to hand on.
 */
#include "query/StreamedRow.h"

#include "query/DocumentEvaluation.h"

namespace quintarel {

StreamedRow TakeStreamedRow(const RunPlan& plan, xml::XPathEvaluator& evaluator, xml::Node row, ResultTable& rows,
                            std::optional<RunError>& error) {
    if (Cancelled(plan.control))
        return StreamedRow::Cancelled;
    if (plan.stream->filter) {
        auto kept = evaluator.selectFirst(*plan.stream->filter, row);
        // Unlike a failed column, a failed filter leaves `error` untouched, so the caller has only
        // the return value to go by.
        if (!kept)
            return kept.error().kind == Error::Kind::Cancelled ? StreamedRow::Cancelled : StreamedRow::FilterFailed;
        if (!*kept)
            return StreamedRow::FilteredOut;
    }
    if (auto appended = AppendRow(plan.query, evaluator, row, rows); !appended) {
        if (IsCancel(appended.error()))
            return StreamedRow::Cancelled;
        error = std::move(appended).error();
        return StreamedRow::ColumnFailed;
    }
    return StreamedRow::Taken;
}

bool PieceIsFull(const ResultTable& rows) {
    // Pieces of about this size are handed on while the source is read.
    constexpr std::size_t kPieceRows = 4096;
    // Either bound is enough: 4096 short rows, or fewer once their text reaches 1,048,576 bytes.
    constexpr std::size_t kPieceTextBytes = 1 << 20;
    return rows.rowCount() >= kPieceRows || rows.textBytes() >= kPieceTextBytes;
}

} // namespace quintarel
