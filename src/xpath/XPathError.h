#pragma once

#include "common/Expected.h"

#include <cstddef>
#include <optional>
#include <string>

namespace quintarel {

// An XPath expression the engine rejected, with the library's words and where it stopped.
struct XPathError {
    std::string message;               // the library's description, such as "Invalid expression"
    std::optional<std::size_t> offset; // byte offset in `expression` where it stopped, when known
    std::string expression;            // the expression as it was given
    Error::Kind kind = Error::Kind::Expression;

    // The 1-based character (not byte) position of `offset`, or 0 when unknown.
    std::size_t characterPosition() const;
    // "Invalid expression at character 5 of the expression "//b["." (or without the position).
    std::string describe() const;
};

// Success, or the rejected expression's error.
using XPathStatus = Expected<void, XPathError>;

} // namespace quintarel
