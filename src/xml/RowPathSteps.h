#pragma once

// The steps of a plain row path ("//Item", "/Catalog/Items/Item | //Entry"), matched against the
// names of the open elements without a parser, as a byte scan of a source sees them.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel::xml {

class RowPathSteps {
public:
    // Nothing when the expression is not a union of absolute paths of unprefixed name tests.
    static std::optional<RowPathSteps> Parse(std::string_view expression);

    // Whether the innermost of `openNames` (qualified names, the root first) is a row.
    bool matches(std::span<const std::string_view> openNames) const;
    // Whether an element of this qualified name may be a row somewhere: the last step of a path names it.
    bool mayBeRow(std::string_view name) const;

private:
    struct Step {
        bool anyDepth; // after "//"
        std::string name;
    };
    using Path = std::vector<Step>;

    static bool Matches(std::span<const Step> steps, std::span<const std::string_view> names);

    std::vector<Path> paths_;
};

} // namespace quintarel::xml
