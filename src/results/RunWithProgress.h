#pragma once

#include "query/QueryRun.h"
#include "query/ResultTable.h"

#include <chrono>
#include <optional>

class QWidget;

namespace quintarel {

struct FinishedRun {
    ResultTable table;
    RunReport report;
};

// Runs the query on a thread of its own. The window stays painted but takes no input; a run still
// going after `showAfter` gets a modal progress window (sources done, current file, rows so far, a
// bar by bytes read) with "Cancel". Returns the run, or nothing when it was cancelled.
std::optional<FinishedRun> RunWithProgress(QWidget* parent, const Query& query);

// How long a run may take before its progress window shows; tests set it (300 ms otherwise).
void SetProgressDelay(std::chrono::milliseconds delay);

} // namespace quintarel
