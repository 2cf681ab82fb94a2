#include "app/AppWindows.h"
#include "common/AllocatorTuning.h"
#include "query/XmlServices.h"

#include <QApplication>

int main(int argc, char** argv) {
    quintarel::TuneAllocatorForDocuments();
    QApplication application(argc, argv);
    // The services the windows use exist before the first window and go after the last one.
    quintarel::xml::XmlServices services;
    const auto files = quintarel::ProgramFiles::In(QApplication::applicationDirPath().toStdString());
    int exitCode = 0;
    {
        quintarel::AppWindows windows(files);
        windows.applyStringsFile(files.strings);
        windows.frmMain->show();
        exitCode = QApplication::exec();
    }
    return exitCode;
}
