#pragma once

#include "xml/XmlDocument.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace quintarel::xml {

// Called for each element in document order with its qualified name and its attributes' qualified
// names in document order (namespace declarations included, as "xmlns" or "xmlns:p"). Returns
// false to stop the scan.
using ElementVisitor = std::function<bool(std::string_view element, const std::vector<std::string_view>& attributes)>;

// Reads a file from start to end without building a tree, so memory stays flat however big the
// file is. Fails with why the file could not be read to its end (missing, unreadable, not
// well-formed, past the limits); succeeds when it was read whole or the visitor stopped it. An HTML
// page (Decoding::Html) is parsed whole first, as the HTML parser reads nothing piece by piece.
ParseStatus ScanElements(const std::filesystem::path& path, Decoding decoding, const ElementVisitor& visit);

} // namespace quintarel::xml
