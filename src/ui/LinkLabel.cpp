#include "ui/LinkLabel.h"

#include "ui/ThemeColours.h"

#include <QAction>
#include <QEvent>
#include <QMouseEvent>

#include <memory>

namespace quintarel::ui {

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    // Only the underline comes from a style sheet: a colour there would hide the palette's.
    setStyleSheet("QLabel { text-decoration: underline; }");
    followPalette();
}

void LinkLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        followPalette();
}

// The link's colour comes from the light or dark set of the palette in use, also after the
// desktop switches themes; the comparison ends the change event our own setPalette raises.
void LinkLabel::followPalette() {
    const QColor link = ThemeColours::For(palette()).link;
    if (palette().color(QPalette::Active, QPalette::WindowText) == link)
        return;
    QPalette linkPalette = palette();
    linkPalette.setColor(QPalette::Active, QPalette::WindowText, link);
    linkPalette.setColor(QPalette::Inactive, QPalette::WindowText, link);
    linkPalette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::gray);
    setPalette(linkPalette);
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
