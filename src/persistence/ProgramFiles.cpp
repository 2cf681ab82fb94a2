/*
 * Works out where the program's files and the socket of its running window go. ProgramPlaceOf
 * collects the facts from the process, its environment and the disk; LocateProgramFiles turns them
 * into paths, and InstanceSocketPath then needs both results. A copy judged not installed keeps
 * its files in one folder, while an installed one spreads them over the user's folders and its
 * data folder.
 */
#include "persistence/ProgramFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace quintarel {
namespace {

namespace fs = std::filesystem;

// An XDG variable counts only when it holds an absolute path.
std::optional<fs::path> AbsoluteFolder(const std::optional<std::string>& value) {
    if (!value || value->empty() || !fs::path(*value).is_absolute())
        return std::nullopt;
    return fs::path(*value);
}

// With HOME "/home/u", an unset, empty or relative XDG_CONFIG_HOME gives "/home/u/.config"; an
// absolute one is used as it stands.
fs::path UserFolder(const ProgramPlace& place, const std::optional<std::string>& variable, const char* fallback) {
    if (const auto folder = AbsoluteFolder(variable))
        return *folder;
    return fs::path(place.home.value_or("")) / fallback;
}

// Appending "" gives both paths a final slash, so "/opt/q" equals "/opt/q/". Only the text is
// compared: links are not resolved, and an empty path matches nothing.
bool SameFolder(const fs::path& a, const fs::path& b) {
    return !a.empty() && !b.empty() && (a / "").lexically_normal() == (b / "").lexically_normal();
}

bool IsInstalled(const ProgramPlace& place) {
    if (SameFolder(place.executableFolder, place.buildFolder) || place.settingsBesideExecutable)
        return false;
    return place.installedDataFolderExists;
}

// FNV-1a: the same name for the same folder in every build, unlike std::hash.
std::string HashText(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char byte : text) {
        // The byte is mixed in before the multiplication, which wraps at 64 bits. Changing this
        // order or the constants would change the socket's name, and differing builds would no
        // longer find each other's window.
        hash ^= byte;
        hash *= 1099511628211ULL;
    }
    // Sixteen hex digits and the closing null.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

std::optional<std::string> Variable(const char* name) {
    if (const char* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

} // namespace

ProgramFiles ProgramFiles::In(const fs::path& folder) {
    return {folder,
            folder / "Temp.xml",
            false,
            folder / "Settings.xml",
            folder / "Favorites.xml",
            folder / "History.xml",
            {folder / "Strings.ini"},
            folder / "translations"};
}

std::optional<fs::path> ProgramFiles::existingStrings() const {
    std::error_code error;
    for (const fs::path& candidate : strings)
        if (fs::exists(candidate, error))
            return candidate;
    return std::nullopt;
}

ProgramFiles LocateProgramFiles(const ProgramPlace& place) {
    if (!IsInstalled(place))
        return ProgramFiles::In(place.executableFolder);
    const fs::path config = UserFolder(place, place.configHome, ".config") / "quintarel";
    const auto runtime = AbsoluteFolder(place.runtimeDir);
    const fs::path scratchFolder =
        runtime ? *runtime / "quintarel" : UserFolder(place, place.cacheHome, ".cache") / "quintarel";
    // The user's Strings.ini is listed before the installed one, so existingStrings prefers it.
    return {place.executableFolder,
            scratchFolder / ("Temp-" + std::to_string(place.processId) + ".xml"),
            true,
            config / "Settings.xml",
            config / "Favorites.xml",
            config / "History.xml",
            {config / "Strings.ini", place.installedDataFolder / "Strings.ini"},
            place.installedDataFolder / "translations"};
}

fs::path InstanceSocketPath(const ProgramPlace& place, const ProgramFiles& files) {
    const auto runtime = AbsoluteFolder(place.runtimeDir);
    const fs::path folder =
        runtime ? *runtime / "quintarel" : fs::path("/tmp") / ("quintarel-" + std::to_string(place.userId));
    // The settings folder stands for the copy: installed copies that share one configuration
    // folder share one socket, while portable copies in different folders get names hashed from
    // different paths.
    return folder / ("instance-" + HashText(files.settings.parent_path().lexically_normal().string()));
}

ProgramPlace ProgramPlaceOf(const fs::path& executableFolder) {
    std::error_code error;
    ProgramPlace place;
    place.executableFolder = executableFolder;
    place.buildFolder = QUINTAREL_BUILD_FOLDER;
    // With an error code in place of exceptions, a path that cannot be examined counts as absent.
    place.settingsBesideExecutable = fs::exists(executableFolder / "Settings.xml", error);
    place.installedDataFolder = (executableFolder / QUINTAREL_DATA_FROM_BIN).lexically_normal();
    place.installedDataFolderExists = fs::is_directory(place.installedDataFolder, error);
    place.processId = static_cast<long>(getpid());
    place.userId = static_cast<long>(getuid());
    place.home = Variable("HOME");
    place.configHome = Variable("XDG_CONFIG_HOME");
    place.cacheHome = Variable("XDG_CACHE_HOME");
    place.runtimeDir = Variable("XDG_RUNTIME_DIR");
    return place;
}

} // namespace quintarel
