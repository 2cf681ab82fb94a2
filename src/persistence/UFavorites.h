#pragma once

#include <QDialog>

namespace quintarel {

// The saved queries.
class TfrmFavorites : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFavorites(QWidget* parent = nullptr);
};

} // namespace quintarel
