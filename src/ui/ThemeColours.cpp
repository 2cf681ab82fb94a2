#include "ui/ThemeColours.h"

#include <QPalette>

namespace quintarel::ui {

const ThemeColours& ThemeColours::For(const QPalette& palette) {
    static const ThemeColours light{"#000080", "#a0522d", "#0000ff", "#808080", "#008000", "#800080",
                                    "#fde2e1", "#8b0000", "#fff8dc", "#000000", "#0000ee"};
    static const ThemeColours dark{"#8cb4ff", "#e0a070", "#7fd0ff", "#a0a0a0", "#80d080", "#d89ad8",
                                   "#5a1e1e", "#ffc8c8", "#4a4220", "#f0e8c8", "#8ab4f8"};
    return IsDark(palette) ? dark : light;
}

bool ThemeColours::IsDark(const QPalette& palette) {
    return palette.color(QPalette::Base).lightness() < 128;
}

} // namespace quintarel::ui
