#pragma once

class QAbstractButton;
class QAction;

namespace quintarel::ui {

// A button that stands for an action: it shows the action's caption, is enabled with it, and
// triggers it when clicked. With `showHint` the action's hint becomes the button's tool tip.
void BindButtonToAction(QAbstractButton* button, QAction* action, bool showHint = false);

} // namespace quintarel::ui
