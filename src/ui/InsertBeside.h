#pragma once

class QWidget;

namespace quintarel::ui {

// Puts `widget` into the layout that holds `neighbour`, right after it (nested layouts included);
// returns false, leaving it out, when no layout of the neighbour's parent holds the neighbour.
bool InsertBeside(QWidget* neighbour, QWidget* widget);

} // namespace quintarel::ui
