#pragma once

#include "authoring/Completion.h"

#include <QAbstractListModel>

namespace quintarel {

// The completion list's entries: the names of a source that match the partial word. Refilling it
// swaps a vector of indexes; names become strings only when shown.
class CompletionModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void fill(const CompletionSource* source, std::vector<std::uint32_t> matches);
    QString nameAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const CompletionSource* source_ = nullptr;
    std::vector<std::uint32_t> matches_;
};

} // namespace quintarel
