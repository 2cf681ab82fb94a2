#pragma once

#include <QCursor>
#include <QGuiApplication>

class QWidget;

namespace quintarel::ui {

// Shows the hourglass for the whole application while it lives, whatever way the scope is left.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Shows the arrow while the mouse is over the window, above an hourglass shown for the rest of
// the application: a window that takes input while the program works (its "Cancel") is not busy.
void ShowArrowOver(QWidget* window);

} // namespace quintarel::ui
