#pragma once

#include "query/Query.h"
#include "xml/XmlDocument.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

// The elements of the program's own files (settings, favorites, the columns fragment), walked and
// built through the XML service layer; texts pass through StoredText.h.

// The stored text of the first child element `child` of the root element, when the root is named
// `root` and has such a child; nothing otherwise.
std::optional<std::string> RootValue(const xml::Document& document, std::string_view root, std::string_view child);

// Every element named `name` below `from` (nested ones too) in document order; with a `parent` name,
// only those whose parent element carries that name.
std::vector<xml::Node> ElementsNamed(xml::Node from, std::string_view name, std::string_view parent = {});

// Appends a child element `name` holding the text as stored text, and returns it.
xml::Node AppendValue(xml::Node parent, std::string_view name, std::string_view text);

// A column from the children Name and xPath of a Column element; a missing one is empty.
QueryColumn ReadColumn(xml::Node column);
// Appends Column (Name, xPath) to `parent`.
void AppendColumn(xml::Node parent, const QueryColumn& column);

} // namespace quintarel
