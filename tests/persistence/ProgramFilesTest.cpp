/*
 * Checks which paths the program picks for its own files, given a description of where it runs:
 * the folder of the executable, the XDG folders, the home folder and the process. Nothing here
 * touches the disk, since the facts a lookup would find are passed in as flags and strings. A
 * table of cases goes through LocateProgramFiles, and the second test feeds the result into
 * InstanceSocketPath, which names the socket by which later starts find the first.
 */
#include "persistence/ProgramFiles.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

// One row of the table. The favorites and history files are expected beside the settings, so they
// have no field of their own. The strings files are in order, with the user's own before the
// installed one, and the last one also tells where the translations lie.
struct LocationCase {
    const char* name;
    ProgramPlace place;
    const char* settings;
    const char* scratch;
    std::vector<std::filesystem::path> strings;
};

// Fills in a place with no XDG variables set. The fixed process id of 42 is what shows up as
// Temp-42.xml in the installed cases.
ProgramPlace Place(const char* executable, bool settingsBeside, bool dataFolder) {
    ProgramPlace place;
    place.executableFolder = executable;
    place.buildFolder = "/src/build/src";
    place.settingsBesideExecutable = settingsBeside;
    place.installedDataFolderExists = dataFolder;
    place.installedDataFolder = "/usr/share/quintarel";
    place.home = "/home/u";
    place.processId = 42;
    return place;
}

ProgramPlace WithXdg(ProgramPlace place, const char* config, const char* cache, const char* runtime) {
    place.configHome = config;
    place.cacheHome = cache;
    place.runtimeDir = runtime;
    return place;
}

TEST(ProgramFilesTest, PortableCopiesKeepTheirFilesBesideTheExecutableAndInstalledOnesInTheUsersFolders) {
    const std::vector<std::filesystem::path> installedStrings = {"/home/u/.config/quintarel/Strings.ini",
                                                                 "/usr/share/quintarel/Strings.ini"};
    // An installed copy puts its scratch file in the runtime folder if there is one, else in the
    // cache folder, else in .cache under the home folder. A portable copy ignores these and uses
    // its own folder.
    const LocationCase cases[] = {
        {"build folder",
         Place("/src/build/src", false, false),
         "/src/build/src/Settings.xml",
         "/src/build/src/Temp.xml",
         {"/src/build/src/Strings.ini"}},
        // A build folder that happens to sit beside a share/quintarel is still the build folder.
        {"build folder in an install layout",
         Place("/src/build/src/", false, true),
         "/src/build/src/Settings.xml",
         "/src/build/src/Temp.xml",
         {"/src/build/src/Strings.ini"}},
        {"own folder with settings",
         Place("/opt/q", true, true),
         "/opt/q/Settings.xml",
         "/opt/q/Temp.xml",
         {"/opt/q/Strings.ini"}},
        {"own folder outside an install layout",
         Place("/opt/q", false, false),
         "/opt/q/Settings.xml",
         "/opt/q/Temp.xml",
         {"/opt/q/Strings.ini"}},
        {"installed, no XDG variables", Place("/usr/bin", false, true), "/home/u/.config/quintarel/Settings.xml",
         "/home/u/.cache/quintarel/Temp-42.xml", installedStrings},
        {"installed, XDG variables set",
         WithXdg(Place("/usr/bin", false, true), "/x/conf", "/x/cache", "/run/user/7"),
         "/x/conf/quintarel/Settings.xml",
         "/run/user/7/quintarel/Temp-42.xml",
         {"/x/conf/quintarel/Strings.ini", "/usr/share/quintarel/Strings.ini"}},
        {"installed, cache set, no runtime folder", WithXdg(Place("/usr/bin", false, true), "", "/x/cache", ""),
         "/home/u/.config/quintarel/Settings.xml", "/x/cache/quintarel/Temp-42.xml", installedStrings},
        // Relative XDG paths are invalid and ignored, as the base directory rules say.
        {"installed, relative XDG variables", WithXdg(Place("/usr/bin", false, true), "conf", "cache", "run"),
         "/home/u/.config/quintarel/Settings.xml", "/home/u/.cache/quintarel/Temp-42.xml", installedStrings},
    };
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramFiles files = LocateProgramFiles(c.place);
        // The folder comes back just as it was given, with a slash at its end if it had one. That
        // slash must still not keep it from being recognised as the build folder.
        EXPECT_EQ(files.folder, c.place.executableFolder);
        EXPECT_EQ(files.settings, c.settings);
        EXPECT_EQ(files.favorites, std::filesystem::path(c.settings).parent_path() / "Favorites.xml");
        EXPECT_EQ(files.history, std::filesystem::path(c.settings).parent_path() / "History.xml");
        EXPECT_EQ(files.scratch, c.scratch);
        // The flag must agree with the name: a scratch file called Temp.xml is shared by the
        // processes of that copy, while one with a process id is not.
        EXPECT_EQ(files.scratchPerProcess, files.scratch.filename() != "Temp.xml");
        EXPECT_EQ(files.strings, c.strings);
        // The program's translations come with it: beside the executable, or in the install's data.
        EXPECT_EQ(files.translations, c.strings.back().parent_path() / "translations");
    }
}

TEST(ProgramFilesTest, OneInstanceSocketPerUserAndSettingsFolder) {
    ProgramPlace installed = WithXdg(Place("/usr/bin", false, true), "", "", "/run/user/7");
    installed.userId = 7;
    const auto socket = [](ProgramPlace place) { return InstanceSocketPath(place, LocateProgramFiles(place)); };
    const std::filesystem::path first = socket(installed);
    EXPECT_EQ(first.parent_path(), "/run/user/7/quintarel");
    EXPECT_TRUE(first.filename().string().starts_with("instance-")) << first;

    // The process id changes the scratch file but must not change the socket, or a second start
    // would look for the first one under another name.
    ProgramPlace laterProcess = installed;
    laterProcess.processId = 43;
    EXPECT_EQ(socket(laterProcess), first);

    ProgramPlace otherConfig = installed;
    otherConfig.configHome = "/x/conf";
    EXPECT_NE(socket(otherConfig), first);
    ProgramPlace portable = WithXdg(Place("/opt/q", false, false), "", "", "/run/user/7");
    EXPECT_NE(socket(portable), first);
    // Both sockets lie in the same folder, so the difference checked above is in the file name,
    // which follows the settings folder.
    EXPECT_EQ(socket(portable).parent_path(), first.parent_path());
    // A slash at the end names the same folder, so it must not give a second socket.
    portable.executableFolder = "/opt/q/";
    EXPECT_EQ(socket(portable).filename(),
              socket(WithXdg(Place("/opt/q", false, false), "", "", "/run/user/7")).filename());

    ProgramPlace noRuntime = installed;
    // A relative runtime folder is ignored like an unset one. The folder under /tmp then carries
    // the user id, 7, to keep users apart, while the file name stays as it was.
    noRuntime.runtimeDir = "relative/run";
    EXPECT_EQ(socket(noRuntime).parent_path(), "/tmp/quintarel-7");
    EXPECT_EQ(socket(noRuntime).filename(), first.filename());
}

} // namespace
} // namespace quintarel
