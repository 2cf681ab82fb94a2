#include "ui/LinkLabel.h"

#include "ui/ThemeColours.h"

#include <QAction>
#include <QMouseEvent>

#include <memory>

namespace quintarel::ui {

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QString("QLabel { color: %1; text-decoration: underline; } QLabel:disabled { color: gray; }")
                      .arg(ThemeColours::For(palette()).link.name()));
}

void LinkLabel::bindAction(QAction* action) {
    // The caption follows the action's caption when that changes, not at every change of the
    // action, so a caption given to the link itself stays while the action is enabled and disabled.
    auto follow = [this, action, caption = std::make_shared<QString>()] {
        if (action->text() != *caption) {
            *caption = action->text();
            setText(*caption);
        }
        setEnabled(action->isEnabled());
    };
    follow();
    connect(action, &QAction::changed, this, follow);
    connect(this, &LinkLabel::clicked, action, &QAction::trigger);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace quintarel::ui
