#pragma once

// One row met by a reader, judged and turned into cells the same way whether its source is read
// on one thread or in parts.

#include "query/SourceEvaluation.h"

#include <optional>

namespace quintarel {

// What became of a row a reader met.
enum class StreamedRow {
    Taken,        // appended
    FilteredOut,  // the plan's filter left it out
    Cancelled,    // the run is cancelled
    FilterFailed, // the filter could not be judged: only the tree tells which error comes first
    ColumnFailed, // a column failed: the error is set
};

// Judges the row by the plan's filter and appends its cells to `rows`; a column's error goes to
// `error`. The row is not counted in the run's progress: threads that share a source count theirs
// a piece at a time, as a counter written by several cores at every row costs more than the row.
StreamedRow TakeStreamedRow(const RunPlan& plan, xml::XPathEvaluator& evaluator, xml::Node row, ResultTable& rows,
                            std::optional<RunError>& error);

// Whether streamed rows make a piece worth handing on, so that they are written while the source is read.
bool PieceIsFull(const ResultTable& rows);

} // namespace quintarel
