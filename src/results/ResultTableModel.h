#pragma once

#include "query/ResultTable.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

namespace quintarel {

// The result grid's model: it owns the result of the last run and changes it only through the
// operations below, each of which resets the model, so views never hold rows that went. Column 0
// is "№", then one column per table column. Cells are converted when shown, never copied, so a
// million rows stay light.
class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultTableModel(QObject* parent = nullptr);

    // Shows a run's rows in place of the previous ones.
    void adopt(ResultTable table);
    // Sorts by a grid column (ResultTable::sortByGridColumn); `marks`, one per row, move with their rows.
    void sortByGridColumn(std::size_t gridColumn, bool ascending, std::vector<bool>* marks);
    // Drops duplicate rows (ResultTable::removeDuplicates); `marks` move with their rows.
    void removeDuplicates(std::vector<bool>* marks);

    // The rows as the grid shows them; valid until the next change.
    const ResultTable& table() const { return *table_; }
    // The rows as they stand now, for someone to keep: later changes leave the snapshot as it is.
    std::shared_ptr<const ResultTable> snapshot() const { return table_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // The table to change in place, copied first while a snapshot still shares it.
    ResultTable& changeable();

    std::shared_ptr<ResultTable> table_;
};

} // namespace quintarel
