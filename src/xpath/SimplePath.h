#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

// One step of a simple relative path.
struct SimpleStep {
    enum class Kind { Self, Child, Attribute };
    Kind kind = Kind::Self;
    std::string name;         // an unprefixed element or attribute name
    std::size_t position = 0; // a child step's [N]; 0 when there is none

    bool operator==(const SimpleStep&) const = default;
};

// The steps of the paths columns are mostly written as (`Count`, `@Name`, `Price/@currency`,
// `Tags/Tag[2]`, `.`): unprefixed child names each with an optional [N], an optional last attribute
// step, and `.`, with no blanks. For these the first node in document order is found by walking
// the tree, far faster than the general evaluator. Anything else gives nothing.
std::optional<std::vector<SimpleStep>> ParseSimplePath(std::string_view expression);

} // namespace quintarel
