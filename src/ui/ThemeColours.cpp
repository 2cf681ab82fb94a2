/*
 * Picks one of two fixed colour sets by a palette's base and keeps a label's text in one colour of
 * that set. A follower owned by the label filters its events and, on a palette change, looks the
 * colour up again and writes it into the label's palette.
 */
#include "ui/ThemeColours.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>

namespace quintarel::ui {

const ThemeColours& ThemeColours::For(const QPalette& palette) {
    // The values stand in the order of the struct's fields, so a field added there needs a value
    // at the same place in both sets.
    static const ThemeColours light{"#000080", "#a0522d", "#0000ff", "#808080", "#008000", "#800080",
                                    "#fde2e1", "#8b0000", "#fff8dc", "#000000", "#0000ee", "#800000"};
    static const ThemeColours dark{"#8cb4ff", "#e0a070", "#7fd0ff", "#a0a0a0", "#80d080", "#d89ad8",
                                   "#5a1e1e", "#ffc8c8", "#4a4220", "#f0e8c8", "#8ab4f8", "#ff9a8a"};
    return IsDark(palette) ? dark : light;
}

bool ThemeColours::IsDark(const QPalette& palette) {
    // Lightness runs from 0 to 255: a white base (255) is light, #202020 (32) is dark, and 128
    // itself counts as light.
    return palette.color(QPalette::Base).lightness() < 128;
}

namespace {

class ThemeColourFollower : public QObject {
public:
    ThemeColourFollower(QLabel* label, QColor ThemeColours::*colour) : QObject(label), label_(label), colour_(colour) {
        follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label_ &&
            (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange))
            follow();
        return false;
    }

private:
    // The comparison ends the change event our own setPalette raises.
    void follow() {
        // The set depends on the base alone and only WindowText is written below, so the label's
        // own change cannot switch sets.
        const QColor wanted = ThemeColours::For(label_->palette()).*colour_;
        if (label_->palette().color(QPalette::Active, QPalette::WindowText) == wanted)
            return;
        QPalette palette = label_->palette();
        palette.setColor(QPalette::Active, QPalette::WindowText, wanted);
        // The Disabled group is left out, so a disabled label keeps its palette's colour for that
        // state.
        palette.setColor(QPalette::Inactive, QPalette::WindowText, wanted);
        label_->setPalette(palette);
    }

    QLabel* label_;
    QColor ThemeColours::*colour_;
};

} // namespace

void ShowInThemeColour(QLabel* label, QColor ThemeColours::*colour) {
    label->installEventFilter(new ThemeColourFollower(label, colour));
}

} // namespace quintarel::ui
