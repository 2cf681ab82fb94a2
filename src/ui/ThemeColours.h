#pragma once

#include <QColor>

class QLabel;
class QPalette;

namespace quintarel::ui {

// The colours the program sets itself, in a set for light and a set for dark palettes, so that
// every text stays readable on either.
struct ThemeColours {
    QColor markup, attributeName, attributeValue, comment, cdata, processingInstruction;
    QColor errorBackground, errorText, noteBackground, noteText, link;
    QColor caution; // a warning in the window's own text, such as "xPath is case sensitive"

    // The set for the palette: the dark one when its base (the background of text) is dark.
    static const ThemeColours& For(const QPalette& palette);

    // Whether the palette's base (the background of text) is dark.
    static bool IsDark(const QPalette& palette);
};

// Draws the label's text in one colour of the set for its palette, also after the desktop switches themes.
void ShowInThemeColour(QLabel* label, QColor ThemeColours::*colour);

} // namespace quintarel::ui
