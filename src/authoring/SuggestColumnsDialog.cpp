/*
 * Lists suggested columns with their XPaths and returns the checked ones. The list's rows and
 * `suggestions_` share their order, and showXPaths() relies on it to find the suggestion behind a
 * row. The XPath texts depend on the check box for repeated children, so they are rewritten at
 * each toggle, and chosen() reads them back from the list.
 */
#include "authoring/SuggestColumnsDialog.h"

#include "ui/ExpressionFont.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quintarel {

SuggestColumnsDialog::SuggestColumnsDialog(QWidget* parent, std::vector<SuggestedColumn> suggestions,
                                           const SuggestColumnsTexts& texts)
    : QDialog(parent), suggestions_(std::move(suggestions)), list_(new QTreeWidget(this)),
      joinRepeated_(new QCheckBox(texts.joinRepeated, this)) {
    setObjectName("dlgSuggestColumns");
    setWindowTitle(texts.title);
    list_->setObjectName("lvSuggestedColumns");
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({texts.nameHeading, texts.xpathHeading});
    // Rows are added in the order of `suggestions_`; sorting or removing them would give
    // showXPaths() the wrong suggestion. The XPath stays empty until that method fills it.
    for (const SuggestedColumn& column : suggestions_) {
        auto* item = new QTreeWidgetItem({QString::fromStdString(column.name), QString()});
        item->setCheckState(0, Qt::Checked);
        item->setFont(1, ui::ExpressionFont());
        list_->addTopLevelItem(item);
    }
    if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
    joinRepeated_->setObjectName("cbJoinRepeated");
    // Without a repeated child, first and joined make no difference to offer, so the check box is
    // disabled.
    const bool anyRepeated =
        std::any_of(suggestions_.begin(), suggestions_.end(), [](const SuggestedColumn& c) { return c.repeated; });
    joinRepeated_->setEnabled(anyRepeated);
    connect(joinRepeated_, &QCheckBox::toggled, this, &SuggestColumnsDialog::showXPaths);
    // The signal comes only with a change, so the first texts need this direct call.
    showXPaths();
    list_->header()->resizeSection(0, 160);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(joinRepeated_);
    layout->addWidget(buttons);
    resize(480, 360);
    list_->setFocus();
}

// Turns the check box into the choice that SuggestedXPath() takes.
RepeatedChildren SuggestColumnsDialog::repeated() const {
    return joinRepeated_->isChecked() ? RepeatedChildren::Joined : RepeatedChildren::First;
}

void SuggestColumnsDialog::showXPaths() {
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        list_->topLevelItem(i)->setText(
            1, QString::fromStdString(SuggestedXPath(suggestions_[static_cast<std::size_t>(i)], repeated())));
}

std::vector<QueryColumn> SuggestColumnsDialog::chosen() const {
    std::vector<QueryColumn> columns;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        // The texts are taken as shown, so the result has the XPath form of the check box's
        // present state. With nothing checked the result is empty.
        if (item->checkState(0) == Qt::Checked)
            columns.push_back({item->text(0).toStdString(), item->text(1).toStdString()});
    }
    return columns;
}

} // namespace quintarel
