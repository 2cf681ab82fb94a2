#pragma once

#include <QDialog>

namespace quintarel {

// The About box.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
};

} // namespace quintarel
