#include "results/SkippedSourcesDialog.h"

#include "ui/ShownName.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quintarel {
namespace {

// Measures a cell at the width of its column: a tree view asks without one, so a wrapped text would
// get one line and be cut.
class WrappingDelegate : public QStyledItemDelegate {
public:
    explicit WrappingDelegate(QTreeView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem sized = option;
        sized.rect.setSize({view_->columnWidth(index.column()), option.fontMetrics.height()}); // a valid one
        return QStyledItemDelegate::sizeHint(sized, index);
    }

private:
    QTreeView* view_;
};

} // namespace

SkippedSourcesDialog::SkippedSourcesDialog(const std::vector<SkippedSource>& skipped, const SkippedSourcesTexts& texts,
                                           QWidget* parent)
    : QDialog(parent) {
    setObjectName("dlgSkippedSources");
    setWindowTitle(texts.title);
    resize(720, 300);
    auto* list = new QTreeWidget(this);
    list->setObjectName("lvSkipped");
    list->setRootIsDecorated(false);
    list->setHeaderLabels({texts.file, texts.reason});
    // A long reason wraps in its cell and shows whole as the cell's tool tip.
    list->setWordWrap(true);
    list->setItemDelegate(new WrappingDelegate(list));
    connect(list->header(), &QHeaderView::sectionResized, list, &QTreeView::doItemsLayout);
    list->header()->setStretchLastSection(true);
    for (const SkippedSource& source : skipped) {
        auto* item = new QTreeWidgetItem(
            list, {ui::ShownName(std::filesystem::path(source.path)), QString::fromStdString(source.reason)});
        item->setToolTip(0, item->text(0));
        item->setToolTip(1, item->text(1));
    }
    list->header()->resizeSection(0, 320);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addWidget(buttons);
}

} // namespace quintarel
