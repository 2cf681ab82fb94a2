#include "cli/CliRun.h"

#include <iostream>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return quintarel::cli::Run(arguments, std::cout, std::cerr);
}
