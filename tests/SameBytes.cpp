/*
 * Compares two byte strings for a test and, when they part, builds a failure text whose size stays
 * bounded. The first differing position is turned into one start index, and the same stretch of
 * both texts is cut from there, so the two lines of the message line up.
 */
#include "SameBytes.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace quintarel::test {
namespace {

constexpr std::size_t kBefore = 16;
constexpr std::size_t kShown = 48;

// The bytes from `at` on, a few of them, with what does not print escaped.
std::string Excerpt(std::string_view text, std::size_t at) {
    std::string shown = at > 0 ? "…" : "";
    for (const char c : text.substr(at, kShown)) {
        // Without the cast a byte above 0x7F could be negative as a char and would be
        // sign-extended before %02X prints it.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            shown += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown + (at + kShown < text.size() ? "…" : "");
}

} // namespace

testing::AssertionResult SameBytes(std::string_view actual, std::string_view expected) {
    const auto differ = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    // Both ends must be reached: when one text is a prefix of the other, the mismatch is at the
    // shorter one's end.
    if (differ.first == actual.end() && differ.second == expected.end())
        return testing::AssertionSuccess();
    const auto at = static_cast<std::size_t>(differ.first - actual.begin());
    // The min keeps the unsigned subtraction from wrapping: a difference at byte 5 starts the
    // excerpt at 0, one at byte 20 at 4.
    const std::size_t from = at - std::min(at, kBefore);
    return testing::AssertionFailure() << actual.size() << " bytes against " << expected.size()
                                       << " expected; they part at byte " << at << ":\n  got      \""
                                       << Excerpt(actual, from) << "\"\n  expected \"" << Excerpt(expected, from)
                                       << "\"";
}

} // namespace quintarel::test
