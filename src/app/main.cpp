#include "app/AppWindows.h"
#include "common/AllocatorTuning.h"
#include "lang/Translations.h"
#include "persistence/ProgramFiles.h"
#include "query/XmlServices.h"

#include <QApplication>
#include <QIcon>

#include <cstring>
#include <iostream>
#include <system_error>

namespace {

// The folder of the running executable, read without starting the windows.
std::filesystem::path ExecutableFolder() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

// For scripts and the install check: where this copy keeps its files.
void PrintPaths(const quintarel::ProgramFiles& files) {
    std::cout << "settings=" << files.settings.string() << "\nfavorites=" << files.favorites.string()
              << "\nhistory=" << files.history.string() << "\nscratch=" << files.scratch.string() << '\n';
    for (const auto& strings : files.strings)
        std::cout << "strings=" << strings.string() << '\n';
}

// The user's folders of an installed copy may not exist yet.
void CreateFolders(const quintarel::ProgramFiles& files) {
    std::error_code error;
    for (const auto& file : {files.settings, files.favorites, files.scratch})
        std::filesystem::create_directories(file.parent_path(), error);
}

} // namespace

int main(int argc, char** argv) {
    const auto files = quintarel::LocateProgramFiles(quintarel::ProgramPlaceOf(ExecutableFolder()));
    if (argc == 2 && std::strcmp(argv[1], "--print-paths") == 0) {
        PrintPaths(files);
        return 0;
    }
    quintarel::TuneAllocatorForDocuments();
    QApplication application(argc, argv);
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
        windows.frmMain->show();
        // Files the desktop or a file manager hands over come after the restored ones.
        QStringList handedOver;
        for (int i = 1; i < argc; ++i)
            handedOver << QString::fromLocal8Bit(argv[i]);
        if (!handedOver.isEmpty())
            windows.frmMain->addFilesFromOutside(handedOver);
        exitCode = QApplication::exec();
    }
    if (files.scratchPerProcess) {
        std::error_code error;
        std::filesystem::remove(files.scratch, error);
    }
    return exitCode;
}
