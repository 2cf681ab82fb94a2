// Times start-up's step that applies a strings file of many thousand keys to the program's windows:
// the reading must take time in proportion to the file, not to the square of its keys.
#include "app/AppWindows.h"
#include "lang/StringsFile.h"
#include "xml/XmlServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    quintarel::xml::XmlServices services;
    QTemporaryDir folder;
    const auto files = quintarel::ProgramFiles::In(folder.path().toStdString());
    // As many keys as the largest file the program reads holds (lines of at most 40 bytes), and a
    // quarter of them: a larger file is refused with a message box, which would wait for a click.
    const int most = static_cast<int>(quintarel::kLargestStringsFile / 40);
    for (const int keys : {most / 4, most}) {
        {
            std::ofstream ini(files.strings.front(), std::ios::binary | std::ios::trunc);
            ini << "[frmMain]\r\n";
            for (int i = 0; i < keys; ++i)
                ini << "Unknown" << i << "__Caption=text " << i << "\r\n";
            ini << "Label2__Caption=Replaced\r\n";
        }
        quintarel::AppWindows windows(files);
        QElapsedTimer timer;
        timer.start();
        windows.applyStringsFile(files.strings.front());
        const double milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        const bool applied = windows.mainWindow->findChild<QLabel*>("Label2")->text() == "Replaced";
        std::printf("strings file of %d keys applied in %.1f ms%s\n", keys, milliseconds,
                    applied ? "" : " (NOT APPLIED)");
    }
    return 0;
}
