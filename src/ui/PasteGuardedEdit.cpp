/*
 * Both paste hooks of the editor hand data on to the base class only when it has text.
 */
#include "ui/PasteGuardedEdit.h"

#include <QMimeData>

namespace quintarel::ui {

PasteGuardedEdit::PasteGuardedEdit(QWidget* parent) : QPlainTextEdit(parent) {}

bool PasteGuardedEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source != nullptr && source->hasText() && QPlainTextEdit::canInsertFromMimeData(source);
}

// Tested here too, since a paste can arrive without canInsertFromMimeData being asked first.
void PasteGuardedEdit::insertFromMimeData(const QMimeData* source) {
    if (source != nullptr && source->hasText())
        QPlainTextEdit::insertFromMimeData(source);
}

} // namespace quintarel::ui
