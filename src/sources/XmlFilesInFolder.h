#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace quintarel {

// The files under the folder, at any depth, whose paths `wanted` accepts, sorted by path. Folders
// that cannot be read are passed over.
std::vector<std::filesystem::path> FilesInFolder(const std::filesystem::path& folder,
                                                 const std::function<bool(const std::filesystem::path&)>& wanted);

// The files under the folder, at any depth, whose names end in ".xml" in any case, sorted by path.
// Folders that cannot be read are passed over.
std::vector<std::filesystem::path> XmlFilesInFolder(const std::filesystem::path& folder);

} // namespace quintarel
