/*
 * Walks a folder tree, keeps the regular files a predicate accepts and sorts them; the XML variant
 * passes a test of the lower-cased extension.
 */
#include "sources/XmlFilesInFolder.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace quintarel {
namespace {

bool HasXmlExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".xml";
}

} // namespace

std::vector<std::filesystem::path> FilesInFolder(const std::filesystem::path& folder,
                                                 const std::function<bool(const std::filesystem::path&)>& wanted) {
    namespace fs = std::filesystem;
    std::vector<fs::path> found;
    std::error_code error;
    // The error_code overloads report a missing folder without throwing, and the result is then
    // empty.
    fs::recursive_directory_iterator entries(folder, fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && entries != end; entries.increment(error))
        if (entries->is_regular_file(error) && wanted(entries->path()))
            found.push_back(entries->path());
    // Directory order is unspecified, so sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::filesystem::path> XmlFilesInFolder(const std::filesystem::path& folder) {
    return FilesInFolder(folder, HasXmlExtension);
}

} // namespace quintarel
