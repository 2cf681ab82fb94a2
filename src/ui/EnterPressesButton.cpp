/*
 * One filter, owned by the window, serves the push and tool buttons that exist at the time of the
 * call and turns a plain Enter press into a click.
 */
#include "ui/EnterPressesButton.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace quintarel::ui {
namespace {

class EnterPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // The cast is unchecked and relies on the filter being installed on buttons only.
        auto* button = static_cast<QAbstractButton*>(watched);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier, so that bit is masked out; Ctrl+Enter keeps
        // its modifier and passes through.
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !button->isEnabled())
            return QObject::eventFilter(watched, event);
        button->click();
        // Consumed here, so the key does not also reach the dialog's default button.
        return true;
    }
};

} // namespace

void LetEnterPressFocusedButtons(QWidget* window) {
    auto* filter = new EnterPresses(window);
    // The search also reaches into child dialogs; their buttons have another window() and are
    // skipped.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->window() == window &&
            (qobject_cast<QPushButton*>(button) != nullptr || qobject_cast<QToolButton*>(button) != nullptr))
            button->installEventFilter(filter);
}

} // namespace quintarel::ui
