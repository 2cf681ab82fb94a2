#include "xpath/XPathNumber.h"

#include <array>
#include <charconv>
#include <cmath>

namespace quintarel {

std::string XPathNumberText(double number) {
    if (std::isnan(number))
        return "NaN";
    if (std::isinf(number))
        return number > 0 ? "Infinity" : "-Infinity";
    if (number == 0)
        return "0";
    // The shortest digits that read back as the same double, in fixed notation: the widest is the
    // smallest subnormal, about 330 characters.
    std::array<char, 400> digits;
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), number, std::chars_format::fixed);
    return std::string(digits.data(), written.ptr);
}

} // namespace quintarel
