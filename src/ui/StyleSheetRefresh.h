#pragma once

class QWidget;

namespace quintarel::ui {

// Style sheets fix the palette colours they name (`palette(base)`) when a widget is polished, so
// a theme switched while the program runs would leave a light banner on a dark window. This makes
// `window` polish again every style sheet inside it when the application's palette changes.
void RefreshStyleSheetsOnPaletteChange(QWidget* window);

} // namespace quintarel::ui
