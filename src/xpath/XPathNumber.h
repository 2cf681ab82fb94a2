#pragma once

#include <string>

namespace quintarel {

// A number as XPath 1.0's string() writes it: "NaN", "Infinity", "-Infinity", "0" for both zeros,
// an integer without a decimal point, otherwise plain decimal digits (never an exponent) with as
// many fraction digits as it takes to tell the number from every other double.
std::string XPathNumberText(double number);

} // namespace quintarel
