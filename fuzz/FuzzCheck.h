#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quintarel::fuzz {

// Stops the run as a crash, so that libFuzzer keeps the input, when a property of the code fails.
inline void Require(bool holds, const char* what, const std::string& detail = {}) {
    if (holds)
        return;
    std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
    std::abort();
}

} // namespace quintarel::fuzz
