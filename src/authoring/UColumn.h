#pragma once

#include <QDialog>

namespace quintarel {

// An XPath column's name and local path, edited in a dialog.
class TfrmColumn : public QDialog {
    Q_OBJECT
public:
    explicit TfrmColumn(QWidget* parent = nullptr);
};

} // namespace quintarel
