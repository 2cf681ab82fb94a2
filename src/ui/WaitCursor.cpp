/*
 * Keeps an arrow on top of Qt's stack of override cursors while the mouse is inside one window,
 * using an event filter that the window owns as its child.
 */
#include "ui/WaitCursor.h"

#include <QEvent>
#include <QWidget>

namespace quintarel::ui {
namespace {

class ArrowOver : public QObject {
public:
    using QObject::QObject;
    ~ArrowOver() override { release(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Enter && !shown_) {
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
            shown_ = true;
        } else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) {
            release();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void release() {
        // Every push is popped once: a Leave followed by a Hide must not take the hourglass away.
        if (shown_)
            QGuiApplication::restoreOverrideCursor();
        shown_ = false;
    }

    bool shown_ = false;
};

} // namespace

void ShowArrowOver(QWidget* window) {
    window->installEventFilter(new ArrowOver(window));
}

} // namespace quintarel::ui
