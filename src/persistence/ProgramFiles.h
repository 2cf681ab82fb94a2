#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quintarel {

// The files the program keeps between runs.
struct ProgramFiles {
    std::filesystem::path folder;               // the executable's folder
    std::filesystem::path scratch;              // Temp.xml: the clipboard's copy
    bool scratchPerProcess = false;             // the scratch file is this process's own: remove it at exit
    std::filesystem::path settings;             // Settings.xml
    std::filesystem::path favorites;            // Favorites.xml
    std::filesystem::path history;              // History.xml: the recent queries
    std::vector<std::filesystem::path> strings; // Strings.ini: the first of these that exists
    std::filesystem::path translations;         // the program's translations, quintarel_<language>.qm

    // A portable copy: every file beside the executable.
    static ProgramFiles In(const std::filesystem::path& folder);

    // The strings file to read: the first candidate that exists, or none.
    std::optional<std::filesystem::path> existingStrings() const;
};

// What decides where the files live: how the program was built, where it runs and the user's
// environment. Gathered by the caller so that the rule itself touches nothing.
struct ProgramPlace {
    std::filesystem::path executableFolder;
    std::filesystem::path buildFolder; // where the build put the executable
    bool settingsBesideExecutable = false;
    bool installedDataFolderExists = false; // the install layout's data folder, seen from the executable
    std::filesystem::path installedDataFolder;
    std::optional<std::string> home, configHome, cacheHome, runtimeDir; // HOME, XDG_* as set
    long processId = 0;
    long userId = 0;
};

// A copy in its build folder, or with a Settings.xml beside it, or anywhere outside an install
// layout keeps its files beside itself. An installed copy keeps them in the user's folders, reads
// the strings from its data folder last and never writes beside itself; its scratch file carries
// the process id, so two copies running at once never read each other's clipboard.
ProgramFiles LocateProgramFiles(const ProgramPlace& place);

// The socket of the running window, through which a later start hands its files over: one per user
// and per settings folder (two copies with files of their own both run), in the runtime folder, or
// else in "/tmp/quintarel-<user id>", which its user must hold privately.
std::filesystem::path InstanceSocketPath(const ProgramPlace& place, const ProgramFiles& files);

// The place of the running executable, with the environment of the process.
ProgramPlace ProgramPlaceOf(const std::filesystem::path& executableFolder);

} // namespace quintarel
