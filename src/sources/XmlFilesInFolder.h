#pragma once

#include <filesystem>
#include <vector>

namespace quintarel {

// The files under the folder, at any depth, whose names end in ".xml" in any case, sorted by path.
// Folders that cannot be read are passed over.
std::vector<std::filesystem::path> XmlFilesInFolder(const std::filesystem::path& folder);

} // namespace quintarel
