// Lines from the input, coloured as the preview colours them and followed as its line index
// follows them: every line must end, with its tokens in order inside it.
#include "FuzzCheck.h"
#include "sources/LexerChecks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string line(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::string faults = quintarel::test::LexedFaults(line);
        quintarel::fuzz::Require(faults.empty(), "the lexer's tokens or states are wrong", faults);
    }
    return 0;
}
