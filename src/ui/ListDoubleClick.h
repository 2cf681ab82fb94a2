#pragma once

#include <functional>

class QAbstractItemView;

namespace quintarel::ui {

// Calls `act` at every double-click in the list: on a row and on the empty part below the rows,
// which Qt's own double-click signals leave out.
void OnDoubleClick(QAbstractItemView* list, std::function<void()> act);

} // namespace quintarel::ui
