#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quintarel {

// A predicate that picks rows by their position alone, among the rows counted with them.
struct RowPosition {
    enum class Kind {
        At,     // [n], [position() = n]
        Before, // [position() < n], and [position() <= n] as below n + 1
        Last,   // [last()], [position() = last()]
    };
    Kind kind = Kind::At;
    std::uint64_t bound = 0; // the position kept (At) or the first one no longer kept (Before)

    // Whether the row at `position` (from 1) is kept; with Last, only the caller knows which is last.
    bool keeps(std::uint64_t position) const;
    // Whether no row after the one at `position` can be kept.
    bool keepsNoneAfter(std::uint64_t position) const;
};

// The predicate's text (without its brackets) read as one of the forms above; nothing for any other
// predicate, a number that is not a whole one written in digits included.
std::optional<RowPosition> ParseRowPosition(std::string_view predicate);

} // namespace quintarel
