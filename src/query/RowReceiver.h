#pragma once

#include "query/ResultTable.h"

namespace quintarel {

// What becomes of the rows a receiver took since it was last told.
enum class RowsFate {
    Kept,         // their source was read to its end
    Withdrawn,    // their source was skipped part-way or cancelled, or is read again another way
    EndedByError, // their source ended the run with an error; they are the rows found before it
};

// Takes a run's rows as they are found, in list order: the rows of the source under way in one or
// more pieces, then what becomes of them. Called from one thread at a time.
class RowReceiver {
public:
    virtual ~RowReceiver() = default;
    // More rows of the source under way, numbered from 1 within the piece, in the query's columns.
    virtual void takeRows(ResultTable&& rows) = 0;
    virtual void settle(RowsFate fate) = 0;
};

} // namespace quintarel
