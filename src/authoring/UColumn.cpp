/*
 * Sets up the dialog's object name and window title.
 */
#include "authoring/UColumn.h"

namespace quintarel {

TfrmColumn::TfrmColumn(QWidget* parent) : QDialog(parent) {
    setObjectName("TfrmColumn");
    setWindowTitle(QString::fromUtf8("Column"));
}

} // namespace quintarel
