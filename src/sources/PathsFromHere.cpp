/*
 * Derives row expressions and column paths from an element's place in a document. RowsLikeThis
 * lengthens a tail of names until it fits no other path. ColumnFromHere goes the other way: it
 * parses the row expression into steps, uses Matches to find a row around or near the place, and
 * then builds a relative path from that row.
 */
#include "sources/PathsFromHere.h"

#include "common/Text.h"

#include <optional>

namespace quintarel {
namespace {

// One step of a row expression made of names: "/Name" or "//Name" ("*" for any name).
struct NameStep {
    bool anyDepth = false;
    std::string name;
};

// The steps of a row expression such as "//Items/Item" or "/Catalog/*"; none for anything else.
std::optional<std::vector<NameStep>> NameSteps(std::string_view expression) {
    while (!expression.empty() && static_cast<unsigned char>(expression.front()) <= 32)
        expression.remove_prefix(1);
    while (!expression.empty() && static_cast<unsigned char>(expression.back()) <= 32)
        expression.remove_suffix(1);
    std::vector<NameStep> steps;
    std::size_t at = 0;
    while (at < expression.size()) {
        // Each step must start with a slash, so "Item" fails at once and "//Item[1]" fails at the
        // bracket. "//Items/Item" gives Items at any depth, then Item directly below it.
        if (expression[at] != '/')
            return std::nullopt;
        NameStep step;
        step.anyDepth = expression.substr(at).starts_with("//");
        at += step.anyDepth ? 2 : 1;
        const std::size_t start = at;
        if (at < expression.size() && expression[at] == '*')
            ++at;
        else
            while (at < expression.size() &&
                   (IsNameByte(static_cast<unsigned char>(expression[at])) || expression[at] == ':'))
                ++at;
        if (at == start)
            return std::nullopt;
        step.name = expression.substr(start, at - start);
        steps.push_back(std::move(step));
    }
    if (steps.empty())
        return std::nullopt;
    return steps;
}

// Whether the steps from `step` on use up exactly the names from `name` on; names left over mean
// the expression selects an ancestor, not this element.
bool Matches(const std::vector<NameStep>& steps, std::size_t step, const std::vector<std::string>& names,
             std::size_t name) {
    if (step == steps.size())
        return name == names.size();
    auto fits = [&](std::size_t at) { return steps[step].name == "*" || steps[step].name == names[at]; };
    if (!steps[step].anyDepth)
        return name < names.size() && fits(name) && Matches(steps, step + 1, names, name + 1);
    // Tries each later name in turn, because the first fit may lead nowhere: for "//Item/Name" on
    // Item, Item, Name the first Item fails and the second matches.
    for (std::size_t at = name; at < names.size(); ++at)
        if (fits(at) && Matches(steps, step + 1, names, at + 1))
            return true;
    return false;
}

} // namespace

std::string RowsLikeThis(const ElementLocation& location, const std::unordered_set<std::string>& namePaths) {
    std::string whole;
    for (const ElementStep& step : location.steps)
        whole += "/" + step.name;
    std::string tail;
    // Stops short of the full path, which is the fallback. If /Catalog/Items/Item and
    // /Catalog/Old/Item both exist, "/Item" ends both, so the result is "//Items/Item". The slash
    // at the front of the tail keeps "/Item" from fitting a path that ends in "/SubItem".
    for (std::size_t count = 1; count < location.steps.size(); ++count) {
        tail.insert(0, "/" + location.steps[location.steps.size() - count].name);
        bool onlyThese = true;
        for (const std::string& path : namePaths)
            if (path.ends_with(tail) && path != whole)
                onlyThese = false;
        if (onlyThese)
            return "/" + tail;
    }
    return whole;
}

Expected<ColumnFromPlace, ColumnFromPlaceError> ColumnFromHere(std::string_view rowExpression,
                                                               const ElementLocation& location, std::string_view text,
                                                               std::size_t offset) {
    const std::optional<std::vector<NameStep>> rows = NameSteps(rowExpression);
    if (!rows)
        return ColumnFromPlaceError::RowsNotNames;
    auto isRow = [&](const std::vector<std::string>& names) { return Matches(*rows, 0, names, 0); };

    // The nearest row around the place, else the one nearest before (or after) it.
    std::optional<std::vector<ElementStep>> row;
    std::vector<std::string> names;
    for (std::size_t depth = 0; depth < location.steps.size(); ++depth) {
        names.push_back(location.steps[depth].name);
        // Depth grows, so a deeper match replaces a shallower one and the innermost row wins.
        if (isRow(names))
            row.emplace(location.steps.begin(), location.steps.begin() + static_cast<std::ptrdiff_t>(depth) + 1);
    }
    if (!row)
        row = NearestElement(text, offset, isRow);
    if (!row)
        return ColumnFromPlaceError::NoRow;

    // The shared ancestors need the same name and position, as two siblings may have the same
    // name. From row /Catalog/Item to /Catalog/Info/Name one step is shared, so the path is one
    // ".." followed by the steps Info and Name.
    std::size_t common = 0;
    while (common < row->size() && common < location.steps.size() &&
           (*row)[common].name == location.steps[common].name &&
           (*row)[common].position == location.steps[common].position)
        ++common;
    std::vector<std::string> parts(row->size() - common, "..");
    for (std::size_t depth = common; depth < location.steps.size(); ++depth)
        parts.push_back(StepText(location.steps[depth]));
    if (!location.attribute.empty())
        parts.push_back("@" + location.attribute);
    ColumnFromPlace column;
    // Without an attribute the location must have at least one step.
    column.name = location.attribute.empty() ? location.steps.back().name : location.attribute;
    for (const std::string& part : parts)
        column.xpath += (column.xpath.empty() ? "" : "/") + part;
    // No parts are left when the place is the row element itself.
    if (column.xpath.empty())
        column.xpath = ".";
    return column;
}

} // namespace quintarel
