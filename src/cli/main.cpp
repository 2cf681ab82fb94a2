#include "cli/CliRun.h"
#include "common/AllocatorTuning.h"
#include "common/ExitCleanup.h"

#include <csignal>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    quintarel::TuneAllocatorForDocuments();
    // A reader that goes away (`| head`) makes the write fail with EPIPE, told and exit 1, instead of
    // a signal that ends the program without a word.
    std::signal(SIGPIPE, SIG_IGN);
    // Ctrl+C must not leave a copy of standard input or rows waiting in the temporary folder.
    quintarel::RemoveMarkedFilesOnEndingSignals();
    std::ios::sync_with_stdio(false);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return quintarel::cli::Run(arguments, std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
