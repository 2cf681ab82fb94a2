#pragma once

#include <optional>
#include <string_view>

namespace quintarel {

// The value of a plain decimal number, as a spreadsheet cell should hold it: an optional '-', digits
// without a leading zero (but for a lone "0"), and optionally '.' and at least one digit; at most
// 15 significant digits, so that the number shows as it was written. Nothing for any other text:
// "007", "+1", "1e5", ".5", "5.", " 1", "1,5", "-0" and "12345678901234567" stay text.
std::optional<double> PlainDecimal(std::string_view text);

} // namespace quintarel
