// A pattern from the input in XPath's dialect, its flags chosen by the first byte, compiled and
// when accepted matched and used for a replacement over a short text.
#include "xpath/Regex.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quintarel;
    if (size == 0)
        return 0;
    static const char* const kFlags[] = {"", "i", "m", "s", "x", "imsx"};
    const char* flags = kFlags[data[0] % (sizeof kFlags / sizeof *kFlags)];
    const std::string pattern(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto regex = Regex::Compile(pattern, flags, RegexFlavour::XPath);
    if (!regex)
        return 0;
    const std::string text = "ab\nAB 12 _-.\xC3\xA9\xCE\xB2[x]";
    (void)regex->matches(text);
    (void)regex->replace(text, "<$1>");
    return 0;
}
