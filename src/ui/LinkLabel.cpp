#include "ui/LinkLabel.h"

#include <QAction>
#include <QMouseEvent>

namespace quintarel::ui {

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    setStyleSheet("QLabel { color: #0000ee; text-decoration: underline; } QLabel:disabled { color: gray; }");
}

void LinkLabel::bindAction(QAction* action) {
    auto follow = [this, action] {
        setText(action->text());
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
