#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

// A row expression split for a reader: the path it matches element by element, and the predicates
// of that path's last step. Each predicate looks only inside the row element (its attributes, its
// descendants, their text) and at its ancestors' tags, never at the row's place among the others,
// so it can be judged on the row alone as soon as the row has been read.
struct StreamableRows {
    std::string path;
    std::vector<std::string> predicates;
};

// Nothing when a predicate stands anywhere but at the end, or may look further out or at its
// position (position(), last(), or a number, which a predicate compares with the position). Whether
// the path itself suits a reader is left to the caller.
std::optional<StreamableRows> SplitStreamableRows(std::string_view expression);

} // namespace quintarel
