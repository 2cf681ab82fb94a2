#include "results/SkippedSourcesDialog.h"

#include "ui/ShownName.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quintarel {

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
