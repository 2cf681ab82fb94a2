#pragma once

#include "xml/ReadControl.h"

#include <filesystem>

namespace quintarel::xml {

// Whether a source's name marks it as an HTML page: it ends in .html or .htm in any case, also
// before a compression suffix (page.html.gz, page.htm.xz, .bz2, .zst). An .xhtml file is XML.
bool HasHtmlName(const std::filesystem::path& path);

// How a source of that name is read: as an HTML page when HasHtmlName says so, else as `otherwise`.
Decoding DecodingByName(const std::filesystem::path& path, Decoding otherwise = Decoding::ByDeclaration);

} // namespace quintarel::xml
