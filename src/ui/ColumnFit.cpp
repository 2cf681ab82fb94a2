/*
 * Grows a column to one cell's size hint and never shrinks it; an invalid index changes nothing.
 */
#include "ui/ColumnFit.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace quintarel::ui {

void WidenColumnToFit(const QAbstractItemView* view, QHeaderView* header, const QModelIndex& index) {
    if (!index.isValid())
        return;
    const auto* table = qobject_cast<const QTableView*>(view);
    // The grid line takes its pixel from the section: a hint of 80 needs 81.
    const int gridLine = table != nullptr && table->showGrid() ? 1 : 0;
    const int needed = view->sizeHintForIndex(index).width() + gridLine;
    header->resizeSection(index.column(), std::max(header->sectionSize(index.column()), needed));
}

} // namespace quintarel::ui
