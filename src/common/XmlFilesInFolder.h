#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quintarel {

// What a walk through a folder found.
struct FolderListing {
    struct Unreadable {
        std::filesystem::path folder;
        std::string reason; // as the system gives it, "Permission denied"
    };
    std::vector<std::filesystem::path> files; // sorted by path
    std::vector<Unreadable> unreadable;       // the folder itself or folders under it, sorted by path
};

// The files under the folder, at any depth, whose paths `wanted` accepts, and the folders that could
// not be read. Links to folders are not followed.
FolderListing FilesInFolder(const std::filesystem::path& folder,
                            const std::function<bool(const std::filesystem::path&)>& wanted);

// The files under the folder, at any depth, whose names end in ".xml" in any case, sorted by path.
// Folders that cannot be read are passed over.
std::vector<std::filesystem::path> XmlFilesInFolder(const std::filesystem::path& folder);

} // namespace quintarel
