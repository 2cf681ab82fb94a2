#pragma once

#include "authoring/Completion.h"

#include <QAbstractListModel>

#include <memory>

namespace quintarel {

// The completion list's entries: the names of a source that match the partial word. Refilling it
// swaps a vector of indexes; names become strings only when shown. The model shares the source it
// indexes into, so names that change elsewhere never leave an index pointing past its list.
class CompletionModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Shows these names of `source` (none: an empty list).
    void fill(std::shared_ptr<const CompletionSource> source, std::vector<std::uint32_t> matches);
    QString nameAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const CompletionSource> source_;
    std::vector<std::uint32_t> matches_;
};

} // namespace quintarel
