#pragma once

#include <filesystem>

namespace quintarel {

// The files the program keeps beside itself.
struct ProgramFiles {
    std::filesystem::path scratch;   // Temp.xml: the clipboard's copy
    std::filesystem::path settings;  // Settings.xml
    std::filesystem::path favorites; // Favorites.xml

    static ProgramFiles In(const std::filesystem::path& folder) {
        return {folder / "Temp.xml", folder / "Settings.xml", folder / "Favorites.xml"};
    }
};

} // namespace quintarel
