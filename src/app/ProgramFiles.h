#pragma once

#include <filesystem>

namespace quintarel {

// The files the program keeps beside itself.
struct ProgramFiles {
    std::filesystem::path folder;    // the executable's folder
    std::filesystem::path scratch;   // Temp.xml: the clipboard's copy
    std::filesystem::path settings;  // Settings.xml
    std::filesystem::path favorites; // Favorites.xml
    std::filesystem::path strings;   // Strings.ini

    static ProgramFiles In(const std::filesystem::path& folder) {
        return {folder, folder / "Temp.xml", folder / "Settings.xml", folder / "Favorites.xml", folder / "Strings.ini"};
    }
};

} // namespace quintarel
