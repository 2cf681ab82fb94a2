/*
 * Walks a folder tree with a list of folders still to visit instead of recursion, and sorts the
 * results at the end because neither that list nor the system gives a useful order.
 */
#include "common/XmlFilesInFolder.h"

#include "common/Text.h"

#include <algorithm>
#include <system_error>

namespace quintarel {
namespace {

bool HasXmlExtension(const std::filesystem::path& path) {
    return LowerAscii(path.extension().string()) == ".xml";
}

} // namespace

FolderListing FilesInFolder(const std::filesystem::path& folder,
                            const std::function<bool(const std::filesystem::path&)>& wanted) {
    namespace fs = std::filesystem;
    FolderListing listing;
    std::vector<fs::path> folders{folder};
    while (!folders.empty()) {
        const fs::path current = std::move(folders.back());
        folders.pop_back();
        std::error_code error;
        fs::directory_iterator entries(current, error);
        for (const fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
            std::error_code ignored;
            // is_directory follows links, so the second test is what keeps a link back to a parent
            // folder from making the walk endless. A link to a regular file is still offered to
            // `wanted`.
            if (entries->is_directory(ignored) && !entries->is_symlink(ignored))
                folders.push_back(entries->path());
            else if (entries->is_regular_file(ignored) && wanted(entries->path()))
                listing.files.push_back(entries->path());
        }
        // Opening the folder or stepping through it may have failed; in the second case the files
        // found before the failure stay listed.
        if (error)
            listing.unreadable.push_back({current, error.message()});
    }
    std::sort(listing.files.begin(), listing.files.end());
    std::sort(listing.unreadable.begin(), listing.unreadable.end(),
              [](const auto& a, const auto& b) { return a.folder < b.folder; });
    return listing;
}

std::vector<std::filesystem::path> XmlFilesInFolder(const std::filesystem::path& folder) {
    return FilesInFolder(folder, HasXmlExtension).files;
}

} // namespace quintarel
