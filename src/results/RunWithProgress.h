#pragma once

#include "query/QueryRun.h"
#include "query/ResultTable.h"

#include <QString>

#include <chrono>
#include <optional>

class QWidget;

namespace quintarel {

struct FinishedRun {
    ResultTable table;
    RunReport report;
};

// The progress window's own texts, kept by the window that starts the run.
struct ProgressTexts {
    QString title;
    QString sources; // "%1 of %2" sources done
    QString rows;    // "%1" rows so far
    QString cancel;
    QString reading;    // the bar while sources are read: "%p%" the share of their bytes
    QString evaluating; // the bar once all is read: "%p%" the share of the rows evaluated
};

// Runs the query in the background. The window stays painted but takes no input; a run still
// going after the progress delay gets a modal progress window (sources done, current file, rows so
// far, a bar by bytes read) with "Cancel", which returns at once: the run is let go, not waited for.
// Returns the run (its report holds any error), or nothing when it was cancelled.
std::optional<FinishedRun> RunWithProgress(QWidget* parent, const Query& query, const ProgressTexts& texts);

// How long a run may take before its progress window shows; tests set it (300 ms otherwise).
void SetProgressDelay(std::chrono::milliseconds delay);
// The options of the runs to come; tests set them to make a run fail at a chosen point.
void SetRunOptions(RunOptions options);

} // namespace quintarel
