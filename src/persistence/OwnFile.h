#pragma once

#include "common/Expected.h"
#include "xml/XmlDocument.h"

#include <filesystem>
#include <optional>

namespace quintarel {

// Parses a file the program keeps for itself (settings, favorites): nothing when it does not exist.
// One that exists but does not parse is renamed to "<name>.unreadable-YYYYMMDD-HHMMSS" beside it (a
// "-2", "-3" ... added when that name is taken), so that the next write cannot destroy what the
// user may still mend by hand; the error then says why it did not parse and what became of it.
Expected<std::optional<xml::Document>> ParseOwnFile(const std::filesystem::path& path);

} // namespace quintarel
