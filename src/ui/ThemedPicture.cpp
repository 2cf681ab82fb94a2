#include "ui/ThemedPicture.h"

#include "ui/ThemeColours.h"

#include <QEvent>
#include <QIcon>
#include <QImageReader>

namespace quintarel::ui {

ThemedPicture::ThemedPicture(QWidget* parent) : QLabel(parent) {}

void ThemedPicture::showPicture(const QString& name) {
    name_ = name;
    refresh();
}

void ThemedPicture::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !name_.isEmpty() && ThemeColours::IsDark(palette()) != dark_)
        refresh();
}

void ThemedPicture::refresh() {
    dark_ = ThemeColours::IsDark(palette());
    const QString file = QString(":/pictures/%1%2.png").arg(name_, dark_ ? "-dark" : "");
    // A QIcon made from a file finds its @2x sibling by itself; the plain file gives the size.
    setPixmap(QIcon(file).pixmap(QImageReader(file).size(), devicePixelRatioF()));
}

} // namespace quintarel::ui
