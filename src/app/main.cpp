#include "app/AppWindows.h"
#include "common/AllocatorTuning.h"
#include "query/XmlServices.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    quintarel::TuneAllocatorForDocuments();
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName("Quintarel");
    // The services the windows use exist before the first window and go after the last one.
    quintarel::xml::XmlServices services;
    const std::string scratchFilePath = QDir(QApplication::applicationDirPath()).filePath("Temp.xml").toStdString();
    int exitCode = 0;
    {
        quintarel::AppWindows windows(scratchFilePath);
        // Strings.ini is applied here, once all six windows exist and before the message loop.
        windows.frmMain->show();
        exitCode = QApplication::exec();
    }
    return exitCode;
}
