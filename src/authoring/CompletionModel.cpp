/*
 * Serves a flat list of names through indexes into a shared source, looking a name up when the
 * view asks for its text.
 */
#include "authoring/CompletionModel.h"

namespace quintarel {

void CompletionModel::fill(std::shared_ptr<const CompletionSource> source, std::vector<std::uint32_t> matches) {
    // Both members change within one reset, so a view does not pair new indexes with old names.
    beginResetModel();
    source_ = std::move(source);
    matches_ = std::move(matches);
    endResetModel();
}

QString CompletionModel::nameAt(int row) const {
    if (source_ == nullptr || row < 0 || row >= rowCount())
        return {};
    return QString::fromStdString(source_->names()[matches_[static_cast<std::size_t>(row)]]);
}

int CompletionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(matches_.size());
}

QVariant CompletionModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || index.parent().isValid())
        return {};
    return nameAt(index.row());
}

} // namespace quintarel
