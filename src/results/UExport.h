#pragma once

#include <QDialog>

namespace quintarel {

// The dialog that writes chosen rows and columns of the result as text.
class TfrmExport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExport(QWidget* parent = nullptr);
};

} // namespace quintarel
