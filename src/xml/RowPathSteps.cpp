/*
 * Turns a row path into lists of steps, one for each alternative of the union, and tests chains of
 * element names against them. Parse() stores a list only once it has a step and no slash is left
 * waiting for a name, so the matching code can take the last step without checking. Matching
 * starts at the innermost name and works outwards.
 */
#include "xml/RowPathSteps.h"

#include "xpath/XPathTokens.h"

namespace quintarel::xml {

std::optional<RowPathSteps> RowPathSteps::Parse(std::string_view expression) {
    RowPathSteps steps;
    Path path;
    bool slashSeen = false;
    bool anyDepth = false;
    auto endPath = [&] {
        if (path.empty() || slashSeen)
            return false;
        steps.paths_.push_back(std::move(path));
        path.clear();
        return true;
    };
    for (const XPathToken& token : TokenizeXPath(expression)) {
        if (token.kind == XPathTokenKind::Slash || token.kind == XPathTokenKind::DoubleSlash) {
            if (slashSeen)
                return std::nullopt;
            slashSeen = true;
            anyDepth = token.kind == XPathTokenKind::DoubleSlash;
        } else if (token.kind == XPathTokenKind::NameTest && slashSeen && token.text != "*" && token.prefix().empty()) {
            path.push_back({anyDepth, std::string(token.text)});
            slashSeen = false;
        } else if (token.text == "|") {
            if (!endPath())
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (!endPath())
        return std::nullopt;
    return steps;
}

bool RowPathSteps::Matches(std::span<const Step> steps, std::span<const std::string_view> names) {
    const Step& last = steps.back();
    if (names.empty() || names.back() != last.name)
        return false;
    const auto outerSteps = steps.first(steps.size() - 1);
    const auto outerNames = names.first(names.size() - 1);
    // The first step is anchored at the root unless "//" precedes it: "/Item" matches Item alone,
    // not Catalog, Item.
    if (outerSteps.empty())
        return last.anyDepth || outerNames.empty();
    if (!last.anyDepth)
        return Matches(outerSteps, outerNames);
    // After "//" the parent step may fit any ancestor, so each shorter chain is tried. For
    // "/Catalog//Item" and Catalog, Items, Item, depth 2 fails on Items and depth 1 succeeds on
    // Catalog.
    for (std::size_t depth = outerNames.size(); depth > 0; --depth)
        if (Matches(outerSteps, outerNames.first(depth)))
            return true;
    return false;
}

bool RowPathSteps::matches(std::span<const std::string_view> openNames) const {
    for (const Path& path : paths_)
        if (Matches(path, openNames))
            return true;
    return false;
}

bool RowPathSteps::mayBeRow(std::string_view name) const {
    for (const Path& path : paths_)
        if (path.back().name == name)
            return true;
    return false;
}

} // namespace quintarel::xml
