#pragma once

class QWidget;

namespace quintarel::ui {

// Enter (either Enter key) on a focused push or tool button of the window clicks it, as Space
// does; Qt leaves Enter to a dialog's default button. Enter anywhere else is left alone.
void LetEnterPressFocusedButtons(QWidget* window);

} // namespace quintarel::ui
