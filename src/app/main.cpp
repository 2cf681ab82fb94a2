#include "app/AppWindows.h"
#include "app/SingleInstance.h"
#include "common/AllocatorTuning.h"
#include "lang/Translations.h"
#include "persistence/ProgramFiles.h"
#include "xml/XmlServices.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>
#include <system_error>

namespace {

// The folder of the running executable, read without starting the windows.
std::filesystem::path ExecutableFolder() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

// For scripts and the install check: where this copy keeps its files.
void PrintPaths(const quintarel::ProgramFiles& files, const std::filesystem::path& instance) {
    std::cout << "settings=" << files.settings.string() << "\nfavorites=" << files.favorites.string()
              << "\nhistory=" << files.history.string() << "\nscratch=" << files.scratch.string()
              << "\ninstance=" << instance.string() << '\n';
    for (const auto& strings : files.strings)
        std::cout << "strings=" << strings.string() << '\n';
}

void PrintUsage() {
    std::cout << "Usage: quintarel [FILE|FOLDER]...\n"
                 "Selects data out of XML documents with XPath and shows it as a table.\n"
                 "The files (a folder: the XML files in it) are added to the source list; when the program\n"
                 "runs already, its window takes them.\n"
                 "\n"
                 "  --help         print this and exit\n"
                 "  --version      print the version and exit\n"
                 "  --print-paths  print where the settings, favorites, history and scratch file are kept\n"
                 "  --             take what follows as files, even when it starts with '-'\n"
                 "\n"
                 "quintarel-cli runs a query without a window.\n";
}

// The user's folders of an installed copy may not exist yet.
void CreateFolders(const quintarel::ProgramFiles& files) {
    std::error_code error;
    for (const auto& file : {files.settings, files.favorites, files.scratch})
        std::filesystem::create_directories(file.parent_path(), error);
}

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Qt aborts when it finds no display, with a hint to reinstall; tell what is missing instead. A
// platform chosen by name (QT_QPA_PLATFORM=offscreen, -platform) or a display given on the command
// line is left to Qt.
bool HasGraphicalSession(int argc, char** argv) {
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"))
        return true;
    std::string_view platform = IsSet("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-display" || argument == "--display")
            return true;
        if ((argument == "-platform" || argument == "--platform") && i + 1 < argc)
            platform = argv[i + 1];
    }
    return !platform.empty() && !platform.starts_with("xcb") && !platform.starts_with("wayland");
}

// The command line's files, made absolute: a running window has a working folder of its own.
QStringList FileArguments(const QStringList& arguments) {
    QStringList files;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        if (argument == "--" && !optionsEnded) {
            optionsEnded = true;
            continue;
        }
        files << QFileInfo(argument).absoluteFilePath();
    }
    return files;
}

} // namespace

int main(int argc, char** argv) {
    const quintarel::ProgramPlace place = quintarel::ProgramPlaceOf(ExecutableFolder());
    const auto files = quintarel::LocateProgramFiles(place);
    const auto instance = quintarel::InstanceSocketPath(place, files);
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            PrintUsage();
            return 0;
        }
        if (argument == "--version") {
            std::cout << "quintarel " << QUINTAREL_VERSION << '\n';
            return 0;
        }
        if (argument == "--print-paths") {
            PrintPaths(files, instance);
            return 0;
        }
    }
    if (!HasGraphicalSession(argc, argv)) {
        std::cerr << "quintarel: needs a graphical session, and neither DISPLAY nor WAYLAND_DISPLAY is set "
                     "(quintarel-cli runs queries without one)\n";
        return 1;
    }
    quintarel::TuneAllocatorForDocuments();
    QApplication application(argc, argv);
    // What Qt left of the command line (it takes its own options) are the files.
    const QStringList handedOver = FileArguments(QApplication::arguments().mid(1));
    const QString socket = QString::fromStdString(instance.string());
    if (quintarel::HandToRunningInstance(socket, handedOver))
        return 0;
    // The desktop entry's id ties the windows to the entry and its icon.
    QGuiApplication::setDesktopFileName("io.github.quintarel.Quintarel");
    QApplication::setWindowIcon(QIcon::fromTheme("io.github.quintarel.Quintarel"));
    CreateFolders(files);
    const quintarel::Translations translations(QLocale(), files.translations);
    // The services the windows use exist before the first window and go after the last one.
    quintarel::xml::XmlServices services;
    int exitCode = 0;
    {
        quintarel::AppWindows windows(files);
        if (const auto strings = files.existingStrings())
            windows.applyStringsFile(*strings);
        windows.mainWindow->show();
        // Files the desktop or a file manager hands over come after the restored ones.
        if (!handedOver.isEmpty())
            windows.mainWindow->addFilesFromOutside(handedOver);
        // Later starts hand their files to this window; without the socket this one runs on its own.
        quintarel::InstanceServer server;
        QObject::connect(&server, &quintarel::InstanceServer::handedOver, windows.mainWindow.get(),
                         &quintarel::MainWindow::takeFilesFromLaterStart);
        server.listen(socket);
        exitCode = QApplication::exec();
    }
    if (files.scratchPerProcess) {
        std::error_code error;
        std::filesystem::remove(files.scratch, error);
    }
    return exitCode;
}
