#include "results/ResultTableModel.h"

#include "results/ResultText.h"

namespace quintarel {

ResultTableModel::ResultTableModel(QObject* parent)
    : QAbstractTableModel(parent), table_(std::make_shared<ResultTable>()) {}

void ResultTableModel::adopt(ResultTable table) {
    beginResetModel();
    table_ = std::make_shared<ResultTable>(std::move(table));
    endResetModel();
}

void ResultTableModel::sortByGridColumn(std::size_t gridColumn, bool ascending, std::vector<bool>* marks) {
    beginResetModel();
    changeable().sortByGridColumn(gridColumn, ascending, marks);
    endResetModel();
}

void ResultTableModel::removeDuplicates(std::vector<bool>* marks) {
    beginResetModel();
    changeable().removeDuplicates(marks);
    endResetModel();
}

ResultTable& ResultTableModel::changeable() {
    if (table_.use_count() > 1)
        table_ = std::make_shared<ResultTable>(*table_);
    return *table_;
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_->rowCount());
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || table_->columnCount() == 0 ? 0 : static_cast<int>(table_->columnCount()) + 1;
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (index.column() == 0)
        return QString::number(table_->rowNumber(row));
    std::string_view cell = table_->cell(row, static_cast<std::size_t>(index.column() - 1));
    return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QString::fromUtf8(kRowNumberCaption.data(), static_cast<qsizetype>(kRowNumberCaption.size()));
    return QString::fromStdString(table_->columnName(static_cast<std::size_t>(section - 1)));
}

} // namespace quintarel
