/*
 * Makes a button mirror an action's text, icon, enabled state and hint, and trigger the action
 * when clicked.
 */
#include "ui/ActionBinding.h"

#include <QAbstractButton>
#include <QAction>

namespace quintarel::ui {

namespace {

constexpr const char* kBoundProperty = "quintarelBoundAction";

} // namespace

bool IsBoundToAction(const QObject* button) {
    // A property never set gives an invalid QVariant, which reads as false.
    return button->property(kBoundProperty).toBool();
}

void BindButtonToAction(QAbstractButton* button, QAction* action, bool showHint) {
    button->setProperty(kBoundProperty, true);
    auto follow = [button, action, showHint] {
        // An action with an icon but no text leaves the button's own text alone.
        if (!action->text().isEmpty() || action->icon().isNull())
            button->setText(action->text());
        if (!action->icon().isNull())
            button->setIcon(action->icon());
        button->setEnabled(action->isEnabled());
        button->setToolTip(showHint ? action->statusTip() : QString());
    };
    follow();
    // With the button as context, the connection ends when the button is destroyed, so `follow`
    // never uses a dangling button.
    QObject::connect(action, &QAction::changed, button, follow);
    QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
}

} // namespace quintarel::ui
