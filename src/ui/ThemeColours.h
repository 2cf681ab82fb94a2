#pragma once

#include <QColor>

class QPalette;

namespace quintarel::ui {

// The colours the program sets itself, in a set for light and a set for dark palettes, so that
// every text stays readable on either.
struct ThemeColours {
    QColor markup, attributeName, attributeValue, comment, cdata, processingInstruction;
    QColor errorBackground, errorText, noteBackground, noteText, link;

    // The set for the palette: the dark one when its base (the background of text) is dark.
    static const ThemeColours& For(const QPalette& palette);

    // Whether the palette's base (the background of text) is dark.
    static bool IsDark(const QPalette& palette);
};

} // namespace quintarel::ui
