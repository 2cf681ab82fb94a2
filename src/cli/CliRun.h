#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace quintarel::cli {

enum ExitCode : int {
    kExitOk = 0,
    kExitOutputFailed = 1,
    kExitUsage = 2,
    kExitRejectedExpression = 3,
    kExitSkippedSources = 4, // done, but at least one source was skipped
    kExitRunFailed = 5,      // the run itself could not finish: not enough memory, a result too large
};

// Runs the command line (arguments without the program name): sources named "-" (or a list named
// "-") are read from `in`; the table goes to `out` (or to the --output file), skipped sources,
// errors and usage to `err`, with a progress line there too when `showProgress` (stderr is a
// terminal). Returns the exit code.
int Run(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out, std::ostream& err,
        bool showProgress = false);

} // namespace quintarel::cli
