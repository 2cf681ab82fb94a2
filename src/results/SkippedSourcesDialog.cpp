#include "results/SkippedSourcesDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quintarel {

SkippedSourcesDialog::SkippedSourcesDialog(const std::vector<SkippedSource>& skipped, QWidget* parent)
    : QDialog(parent) {
    setObjectName("dlgSkippedSources");
    setWindowTitle(tr("Skipped sources"));
    resize(720, 300);
    auto* list = new QTreeWidget(this);
    list->setObjectName("lvSkipped");
    list->setRootIsDecorated(false);
    list->setHeaderLabels({tr("File"), tr("Reason")});
    for (const SkippedSource& source : skipped)
        new QTreeWidgetItem(list, {QString::fromStdString(source.path), QString::fromStdString(source.reason)});
    list->header()->resizeSection(0, 320);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addWidget(buttons);
}

} // namespace quintarel
