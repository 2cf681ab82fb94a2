#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quintarel {

// One element on the way from the root element down to an element of a document's text.
struct ElementStep {
    std::string name;         // the qualified name as written
    std::size_t position = 1; // among the parent's child elements of this name, from 1
    bool alone = false;       // known to be the parent's only child element of this name
    bool operator==(const ElementStep&) const = default;
};

// The element (or one of its attributes) at a place in a document's text.
struct ElementLocation {
    std::vector<ElementStep> steps; // the root element first
    std::string attribute;          // the attribute at the place; empty for the element itself
    bool operator==(const ElementLocation&) const = default;
};

// The element whose markup or content holds the byte at `offset` of `text`, a document's text from
// its start (it may stop anywhere after the offset: what follows only tells which elements have
// later namesakes). A place in a start tag's attribute (name or value) gives that attribute;
// comments, CDATA and processing instructions belong to the element around them. None before the
// root element, after it, or where the text is not markup as expected.
std::optional<ElementLocation> LocateElement(std::string_view text, std::size_t offset);

// The location's absolute path with positions where namesakes are, or may be, beside a step:
// "/Catalog/Item[3]/Title", "/Catalog/Item[1]/@id".
std::string PositionalPath(const ElementLocation& location);

// One step as a path writes it: the name, with "[N]" unless it is known to stand alone.
std::string StepText(const ElementStep& step);

// Every distinct path of element names in `text` ("/Catalog/Items/Item"), as far as the text goes.
std::unordered_set<std::string> ElementNamePaths(std::string_view text);

// Of the elements whose path of names `matches`, the last one whose start tag begins before
// `offset`, else the first one after it; none when none matches.
std::optional<std::vector<ElementStep>>
NearestElement(std::string_view text, std::size_t offset,
               const std::function<bool(const std::vector<std::string>&)>& matches);

} // namespace quintarel
