/*
 * Creates a named label that its owner deletes, hidden explicitly so that showing the owner leaves
 * it hidden.
 */
#include "ui/MessageLabel.h"

#include <QLabel>

namespace quintarel::ui {

QLabel* AddMessageLabel(QWidget* owner, const char* name, const QString& text) {
    auto* label = new QLabel(text, owner);
    label->setObjectName(name);
    label->hide();
    return label;
}

} // namespace quintarel::ui
