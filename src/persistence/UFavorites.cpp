#include "persistence/UFavorites.h"

namespace quintarel {

TfrmFavorites::TfrmFavorites(QWidget* parent) : QDialog(parent) {
    setObjectName("TfrmFavorites");
    setWindowTitle(QString::fromUtf8("Favorites"));
}

} // namespace quintarel
