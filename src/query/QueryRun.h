#pragma once

#include "query/DocumentEvaluation.h"
#include "query/Query.h"
#include "query/QueryPlan.h"
#include "query/ResultTable.h"
#include "query/RowReceiver.h"
#include "query/RunControl.h"

namespace quintarel {

// Runs the query over its sources into `table` (emptied first): the checked files in list order,
// or the scratch file. With no columns the table stays without columns and rows. Sources that
// cannot be loaded are listed in the report and add no rows; a rejected expression ends the run
// with its error (rows of the sources before it stay). Sources are evaluated on several threads
// and, when the query allows, streamed; the rows, their order and numbers, the skipped list and
// the error are always those of one source after the other.
RunReport RunQuery(const Query& query, ResultTable& table, RunControl* control = nullptr,
                   const RunOptions& options = {});

// The same run with its rows handed to `receiver` as they are found, a streamed source's in pieces
// while it is read, so that a receiver which passes them on needs no memory for the whole result.
// Nothing is handed over when the query has no columns. An exception from the receiver ends the run
// with its error.
RunReport RunQuery(const Query& query, RowReceiver& receiver, RunControl* control = nullptr,
                   const RunOptions& options = {});

} // namespace quintarel
