#include "results/UExport.h"

namespace quintarel {

TfrmExport::TfrmExport(QWidget* parent) : QDialog(parent) {
    setObjectName("TfrmExport");
    setWindowTitle(QString::fromUtf8("Export"));
}

} // namespace quintarel
