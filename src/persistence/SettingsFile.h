#pragma once

#include "common/Expected.h"
#include "query/Query.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quintarel {

// What Settings.xml keeps between runs.
struct Settings {
    int windowState = 0; // 0 normal, 1 minimized, 2 maximized
    int width = 800;
    int height = 600;
    std::optional<int> left; // none: centred on the screen
    std::optional<int> top;
    std::optional<int> pageControlHeight; // none: the page area keeps its height
    std::vector<QuerySource> files;       // in list order, with their check marks
    std::string xPath;                    // the expression, line breaks as LF
    std::string lastDir;
    std::vector<QueryColumn> columns;
};

// Reads the file: nothing when it does not exist; single values only under a root "Settings", files
// and columns wherever they stand. A file that does not parse is set aside (ParseOwnFile) and the
// error says so; the caller then starts from the defaults.
Expected<std::optional<Settings>> ReadSettings(const std::filesystem::path& path);

// Writes the ten children of "Settings" in their order with WriteFileAtomically; the error says why
// not (the old file is then untouched).
Status WriteSettings(const std::filesystem::path& path, const Settings& settings);

// How the "Checked" attribute reads: "False" (any case) and every number equal to zero ("0", "0.0",
// "-0") are false; everything else, a missing attribute included, is true.
bool ReadChecked(const std::optional<std::string>& text);

// A decimal integer with an optional minus sign and nothing else, or nothing.
std::optional<int> ReadInteger(const std::string& text);

} // namespace quintarel
