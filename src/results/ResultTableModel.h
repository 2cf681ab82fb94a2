#pragma once

#include "query/ResultTable.h"
#include "results/RowFilter.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quintarel {

// The result grid's model: it owns the result of the last run and changes it only through the
// operations below, each of which resets the model, so views never hold rows that went. Column 0
// is "№", then one column per table column. Cells are converted when shown, never copied, so a
// million rows stay light. A filter narrows the model's rows to some of the table's display rows;
// it is the one place that knows which rows are shown, and it stays applied across changes.
class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultTableModel(QObject* parent = nullptr);

    // Shows a run's rows in place of the previous ones, unfiltered.
    void adopt(ResultTable table);
    // Shows only the rows with a cell containing `text` without regard to case (RowFilter), in any
    // column or only in table column `column`; empty text shows every row.
    void setFilter(const std::string& text, std::optional<std::size_t> column);
    bool filtered() const { return shown_.has_value(); }
    // Sorts by a grid column (ResultTable::sortByGridColumn); `marks`, one per shown row, move with their rows.
    void sortByGridColumn(std::size_t gridColumn, bool ascending, std::vector<bool>* marks);
    // Drops duplicate rows (ResultTable::removeDuplicates); with a filter on, only duplicates among the
    // shown rows, and hidden rows stay as they are (ResultTable::removeDuplicatesAmong). `marks` move
    // with their rows.
    void removeDuplicates(std::vector<bool>* marks);

    // The table's display row shown at model row `row`.
    std::size_t displayRow(int row) const;
    // The table's display rows the model shows, ascending; none while no filter is on: every row.
    const std::optional<std::vector<std::size_t>>& shownRows() const { return shown_; }

    // All rows in display order, shown or not; valid until the next change.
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
    // Runs a change of the table, with marks per shown row carried as marks per table row, and
    // applies the filter again to the changed rows.
    void change(const std::function<void(ResultTable&, std::vector<bool>*)>& work, std::vector<bool>* marks);
    void applyFilter();

    std::shared_ptr<ResultTable> table_;
    std::shared_ptr<const RowFilter> folded_; // made at the first filter of a result
    std::string filterText_;
    std::optional<std::size_t> filterColumn_;
    std::optional<std::vector<std::size_t>> shown_;
};

} // namespace quintarel
