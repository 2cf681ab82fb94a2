#pragma once

#include "query/RowPosition.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

// A row expression split for a reader: the path it matches element by element, and the predicates
// of that path's last step. Each predicate looks only inside the row element (its attributes, its
// descendants, their text) and at its ancestors' tags, never at the row's place among the others,
// so it can be judged on the row alone as soon as the row has been read. One predicate may pick rows
// by their place alone.
struct StreamableRows {
    std::string path;
    std::vector<std::string> predicates;    // with a position, those before it
    std::optional<RowPosition> position;    // counted among the rows the predicates before it keep
    std::vector<std::string> afterPosition; // judged on the rows the position keeps
    // The position counts the rows of the whole source, as in (//Item)[1], not each parent's.
    bool acrossTheSource = false;
};

// Nothing when a predicate stands anywhere but at the end, or may look further out or at its
// position (position(), last(), or a number, which a predicate compares with the position) other
// than as one of RowPosition's forms, or follows a union, to whose last path alone it would belong.
// A path in parentheses must be followed by a position. Whether the path itself suits a reader is
// left to the caller.
std::optional<StreamableRows> SplitStreamableRows(std::string_view expression);

} // namespace quintarel
