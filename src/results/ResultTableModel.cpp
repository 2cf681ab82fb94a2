/*
 * Presents a shared result table to Qt's views, with an optional filter kept as a list of display
 * rows. Sorting and removing duplicates both pass through change(), which carries the marks over
 * to table rows, lets the table work, filters again and carries the marks back. Snapshots share
 * table_ until a change is due, when changeable() copies it first. Every operation does its work
 * between beginResetModel() and endResetModel().
 */
#include "results/ResultTableModel.h"

#include "results/TableWriters.h"

namespace quintarel {

// Starting with an empty table keeps table_ from being null, so the other methods do not check it.
ResultTableModel::ResultTableModel(QObject* parent)
    : QAbstractTableModel(parent), table_(std::make_shared<ResultTable>()) {}

// Puts a new table in place rather than overwriting the old one, so snapshots already given out
// keep their rows.
void ResultTableModel::adopt(ResultTable table) {
    beginResetModel();
    table_ = std::make_shared<ResultTable>(std::move(table));
    folded_.reset();
    filterText_.clear();
    filterColumn_.reset();
    shown_.reset();
    endResetModel();
}

void ResultTableModel::setFilter(const std::string& text, std::optional<std::size_t> column) {
    beginResetModel();
    filterText_ = text;
    filterColumn_ = column;
    applyFilter();
    endResetModel();
}

void ResultTableModel::applyFilter() {
    if (filterText_.empty()) {
        shown_.reset();
        return;
    }
    // Built only when a filter text first needs it and kept until adopt(), so further filters and
    // changes use it again.
    if (folded_ == nullptr)
        folded_ = std::make_shared<const RowFilter>(*table_);
    shown_ = folded_->matchingRows(*table_, filterText_, filterColumn_);
}

void ResultTableModel::sortByGridColumn(std::size_t gridColumn, bool ascending, std::vector<bool>* marks) {
    change([&](ResultTable& table,
               std::vector<bool>* tableMarks) { table.sortByGridColumn(gridColumn, ascending, tableMarks); },
           marks);
}

void ResultTableModel::removeDuplicates(std::vector<bool>* marks) {
    change(
        [this](ResultTable& table, std::vector<bool>* tableMarks) {
            // shown_ still describes the table before the change here; change() renews it
            // afterwards.
            if (shown_)
                table.removeDuplicatesAmong(*shown_, tableMarks);
            else
                table.removeDuplicates(tableMarks);
        },
        marks);
}

// The order matters: displayRow() must use the old filter rows before `work` and the new ones
// after applyFilter(). With shown rows {1, 4} and marks {false, true}, table row 4 is marked; if
// sorting moves it to row 0 and the filter then shows {0, 3}, the marks come back as {true,
// false}.
void ResultTableModel::change(const std::function<void(ResultTable&, std::vector<bool>*)>& work,
                              std::vector<bool>* marks) {
    beginResetModel();
    std::vector<bool> tableMarks(table_->rowCount(), false);
    // Marks may be fewer or more than the shown rows: rows without one count as unmarked, and
    // surplus marks are ignored.
    if (marks != nullptr)
        for (std::size_t row = 0; row < marks->size() && row < static_cast<std::size_t>(rowCount()); ++row)
            tableMarks[displayRow(static_cast<int>(row))] = (*marks)[row];
    work(changeable(), &tableMarks);
    applyFilter();
    if (marks != nullptr) {
        // Sized anew, since the change may have removed rows.
        marks->assign(static_cast<std::size_t>(rowCount()), false);
        for (std::size_t row = 0; row < marks->size(); ++row)
            (*marks)[row] = tableMarks[displayRow(static_cast<int>(row))];
    }
    endResetModel();
}

std::size_t ResultTableModel::displayRow(int row) const {
    return shown_ ? (*shown_)[static_cast<std::size_t>(row)] : static_cast<std::size_t>(row);
}

ResultTable& ResultTableModel::changeable() {
    // A count above one means a snapshot shares the table. The copy becomes the model's own, and
    // the snapshot keeps the old one.
    if (table_.use_count() > 1)
        table_ = std::make_shared<ResultTable>(*table_);
    return *table_;
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells in a table have no children.
    if (parent.isValid())
        return 0;
    return static_cast<int>(shown_ ? shown_->size() : table_->rowCount());
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
    // A table without columns gives 0 rather than a lone row number column; 3 columns give 4.
    return parent.isValid() || table_->columnCount() == 0 ? 0 : static_cast<int>(table_->columnCount()) + 1;
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const std::size_t row = displayRow(index.row());
    if (index.column() == 0)
        return QString::number(table_->rowNumber(row));
    std::string_view cell = table_->cell(row, static_cast<std::size_t>(index.column() - 1));
    return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers, other roles and sections out of range get Qt's default answer.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QString::fromUtf8(kRowNumberCaption.data(), static_cast<qsizetype>(kRowNumberCaption.size()));
    return QString::fromStdString(table_->columnName(static_cast<std::size_t>(section - 1)));
}

} // namespace quintarel
