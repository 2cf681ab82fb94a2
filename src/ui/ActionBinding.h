#pragma once

class QAbstractButton;
class QAction;
class QObject;

namespace quintarel::ui {

// A button that stands for an action: it shows the action's caption, is enabled with it, and
// triggers it when clicked. With `showHint` the action's hint becomes the button's tool tip.
void BindButtonToAction(QAbstractButton* button, QAction* action, bool showHint = false);

// Whether the button stands for an action (its texts then come from the action).
bool IsBoundToAction(const QObject* button);

} // namespace quintarel::ui
