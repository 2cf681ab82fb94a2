/*
 * Builds a dialog with a name and a title, nothing else.
 */
#include "about/UAbout.h"

namespace quintarel {

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("TfrmAbout");
    setWindowTitle(QString::fromUtf8("О программе"));
}

} // namespace quintarel
