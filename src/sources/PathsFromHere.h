#pragma once

#include "common/Expected.h"
#include "sources/ElementAtOffset.h"

#include <string>
#include <string_view>
#include <unordered_set>

namespace quintarel {

// The shortest path of names that selects the located element and every element with its path of
// names, and no other, among `namePaths` (ElementNamePaths of the document): "//Item" when every
// Item is such an element, else a longer "//Items/Item", at last the absolute "/Catalog/Items/Item".
std::string RowsLikeThis(const ElementLocation& location, const std::unordered_set<std::string>& namePaths);

// A column taken from a place in the document.
struct ColumnFromPlace {
    std::string name;  // the element's or attribute's name
    std::string xpath; // from the row node: "Price", "@id", "Tags/Tag[2]", "../../Info/Name", "."
};

enum class ColumnFromPlaceError {
    RowsNotNames, // the row expression is not a path of names ("//Item", "/Catalog/Items/Item")
    NoRow,        // the row expression selects no element of the text
};

// The column that leads from the current row to the element or attribute at `offset` of `text` (as
// for LocateElement): from the nearest row around it, else by ".." from the last row before it, or
// the first row after it.
Expected<ColumnFromPlace, ColumnFromPlaceError> ColumnFromHere(std::string_view rowExpression,
                                                               const ElementLocation& location, std::string_view text,
                                                               std::size_t offset);

} // namespace quintarel
