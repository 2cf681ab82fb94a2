#pragma once

#include "xml/XmlNode.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quintarel {

// A column proposed from what the rows hold.
struct SuggestedColumn {
    std::string name;      // the attribute's or the child element's name
    std::string path;      // from the row: "@id", "Title", "." for a row that is only text
    bool repeated = false; // some row has more than one such child
    bool operator==(const SuggestedColumn&) const = default;
};

// How a child that repeats in a row becomes one column.
enum class RepeatedChildren { First, Joined };

// The rows looked at for suggestions: the first ones, which show the shape of the rest.
constexpr std::size_t kRowsForSuggestions = 200;

// One column per attribute and per child element with text (no child elements of its own, some
// text that is not blank) of the first kRowsForSuggestions rows, each once, in the order they
// first appear; for rows that hold only text, the row itself.
std::vector<SuggestedColumn> SuggestColumns(const std::vector<xml::Node>& rows);

// The column's XPath: its path, or for a repeated child its first ("Tag[1]") or all of them
// joined ("string-join(Tag, ', ')").
std::string SuggestedXPath(const SuggestedColumn& column, RepeatedChildren repeated);

} // namespace quintarel
