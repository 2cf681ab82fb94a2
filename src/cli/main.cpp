#include "cli/CliRun.h"
#include "common/AllocatorTuning.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    quintarel::TuneAllocatorForDocuments();
    std::ios::sync_with_stdio(false);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return quintarel::cli::Run(arguments, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
