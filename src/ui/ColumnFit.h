#pragma once

class QAbstractItemView;
class QHeaderView;
class QModelIndex;

namespace quintarel::ui {

// Widens the column of `index` in `view` (whose column header is `header`) so that the cell shows
// whole; a column that is wide enough already keeps its width.
void WidenColumnToFit(const QAbstractItemView* view, QHeaderView* header, const QModelIndex& index);

} // namespace quintarel::ui
