/*
 * Checks the text's shape, then counts its significant digits, and converts it only when both
 * allow the number to show as written.
 */
#include "results/PlainDecimal.h"

#include <charconv>

namespace quintarel {
namespace {

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<double> PlainDecimal(std::string_view text) {
    std::size_t at = text.starts_with('-') ? 1 : 0;
    const std::size_t integerStart = at;
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    const std::size_t integerDigits = at - integerStart;
    // Empty text and a lone "-" stop here too; "0.5" passes because its integer part is a single
    // zero.
    if (integerDigits == 0 || (integerDigits > 1 && text[integerStart] == '0'))
        return std::nullopt;
    if (at < text.size()) {
        if (text[at] != '.' || at + 1 == text.size())
            return std::nullopt;
        for (++at; at < text.size(); ++at)
            if (!IsDigit(text[at]))
                return std::nullopt;
    }
    // Significant digits: all digits but the zeros that lead them.
    std::size_t significant = 0;
    bool leading = true;
    // Zeros after the first other digit count, even trailing ones: "0.0120" has three significant
    // digits.
    for (char c : text.substr(integerStart)) {
        if (!IsDigit(c) || (leading && c == '0'))
            continue;
        leading = false;
        ++significant;
    }
    // "-0" and "-0.00" would show as 0, losing the sign that was written.
    if (significant > 15 || (integerStart == 1 && significant == 0))
        return std::nullopt;
    double value = 0;
    // from_chars reads '.' as the decimal point whatever the locale is.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace quintarel
