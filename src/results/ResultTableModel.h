#pragma once

#include "query/ResultTable.h"

#include <QAbstractTableModel>

namespace quintarel {

// The result grid's view of a result table: column 0 is "№", then one column per table column.
// Cells are converted when shown, never copied, so a million rows stay light.
class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultTableModel(const ResultTable& table, QObject* parent = nullptr);

    // Bracket every change of the table so that views drop what they cached.
    void beginChange() { beginResetModel(); }
    void endChange() { endResetModel(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const ResultTable& table_;
};

} // namespace quintarel
