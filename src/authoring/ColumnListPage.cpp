/*
 * Keeps the result columns directly as rows of a tree widget, with the name in text 0 and the
 * XPath in text 1, so columns() reads them back from there. The actions lead into the private
 * methods; adding and editing pass through editInDialog, which hands over the current names before
 * the dialog opens. Changes of rows or selection go out as the changed signal. Nothing here calls
 * updateControlStates, so whoever listens to that signal has to.
 */
#include "authoring/ColumnListPage.h"

#include "authoring/ColumnDialog.h"
#include "persistence/FavoritesFile.h"
#include "sources/NameList.h"
#include "ui/ListDoubleClick.h"
#include "ui/MessageBoxes.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace quintarel {

ColumnListPage::ColumnListPage(QWidget* window, const ColumnListControls& controls,
                               std::function<std::pair<const NameList*, const NameList*>()> names)
    : QObject(window), window_(window), controls_(controls), names_(std::move(names)) {
    connect(controls_.addColumn, &QAction::triggered, this, &ColumnListPage::addColumn);
    connect(controls_.editColumn, &QAction::triggered, this, &ColumnListPage::editColumn);
    connect(controls_.deleteColumn, &QAction::triggered, this, &ColumnListPage::deleteColumns);
    connect(controls_.moveUp, &QAction::triggered, this, [this] { moveFirstSelected(-1); });
    connect(controls_.moveDown, &QAction::triggered, this, [this] { moveFirstSelected(1); });
    ui::OnDoubleClick(controls_.list, [this] { editOrAddColumn(); });
    connect(controls_.list, &QTreeWidget::itemSelectionChanged, this, &ColumnListPage::changed);
    // The model's signals catch rows that come and go without a change of selection, which matters
    // because the enabling rules also depend on the row count. A mere change of a row's text emits
    // nothing here, as no rule looks at the texts.
    connect(controls_.list->model(), &QAbstractItemModel::rowsInserted, this, &ColumnListPage::changed);
    connect(controls_.list->model(), &QAbstractItemModel::rowsRemoved, this, &ColumnListPage::changed);
    connect(controls_.list->model(), &QAbstractItemModel::modelReset, this, &ColumnListPage::changed);
}

std::vector<QueryColumn> ColumnListPage::columns() const {
    std::vector<QueryColumn> columns;
    for (int i = 0; i < controls_.list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* column = controls_.list->topLevelItem(i);
        columns.push_back({column->text(0).toStdString(), column->text(1).toStdString()});
    }
    return columns;
}

void ColumnListPage::appendUnique(const std::vector<QueryColumn>& columns) {
    std::vector<std::string> names;
    for (const QueryColumn& column : this->columns())
        names.push_back(column.name);
    for (const QueryColumn& column : columns) {
        // Each name given out joins the list before the next is chosen, so two incoming columns of
        // the same name differ from each other as well as from the rows already listed.
        names.push_back(UniqueFavoriteName(names, column.name));
        appendColumn(QString::fromStdString(names.back()), QString::fromStdString(column.xpath));
    }
}

// Builds the items itself instead of calling appendColumn, so a stored column with an empty name
// is kept and duplicate names stay as they are.
void ColumnListPage::setColumns(const std::vector<QueryColumn>& columns) {
    controls_.list->clear();
    for (const QueryColumn& column : columns)
        controls_.list->addTopLevelItem(
            new QTreeWidgetItem({QString::fromStdString(column.name), QString::fromStdString(column.xpath)}));
}

void ColumnListPage::updateControlStates() {
    const int count = controls_.list->topLevelItemCount();
    const bool selected = !controls_.list->selectedItems().isEmpty();
    controls_.editColumn->setEnabled(selected);
    controls_.deleteColumn->setEnabled(selected);
    controls_.addHint->setVisible(count == 0);
    // Moving needs two rows but is not tied to the selection; moveFirstSelected does nothing when
    // no row is selected or the row is already at that end.
    controls_.moveUp->setEnabled(count >= 2);
    controls_.moveDown->setEnabled(count >= 2);
}

// Goes by list order, not by the order of selecting: with rows 3 and 1 selected, row 1 is
// returned. Null means that nothing is selected.
QTreeWidgetItem* ColumnListPage::firstSelected() const {
    for (int i = 0; i < controls_.list->topLevelItemCount(); ++i)
        if (controls_.list->topLevelItem(i)->isSelected())
            return controls_.list->topLevelItem(i);
    return nullptr;
}

void ColumnListPage::giveNamesToDialog() {
    const auto [elements, attributes] = names_();
    dialog_->setNameLists(&elements->names(), &attributes->names());
}

int ColumnListPage::editInDialog(QString& name, QString& xpath) {
    // Without a dialog the result is the same as a cancelled one, so the callers leave the list
    // alone.
    if (dialog_ == nullptr)
        return QDialog::Rejected;
    giveNamesToDialog();
    return dialog_->editValues(name, xpath);
}

void ColumnListPage::namesChanged() {
    // A hidden dialog can be passed over, because editInDialog fetches the names afresh before
    // each opening.
    if (dialog_ != nullptr && dialog_->isVisible())
        giveNamesToDialog();
}

QTreeWidgetItem* ColumnListPage::appendColumn(const QString& name, const QString& xpath) {
    if (name.isEmpty())
        return nullptr;
    auto* item = new QTreeWidgetItem({name, xpath});
    controls_.list->addTopLevelItem(item);
    return item;
}

void ColumnListPage::addColumn() {
    QString name;
    QString xpath;
    if (editInDialog(name, xpath) != QDialog::Accepted)
        return;
    // appendColumn returns null for an empty name, so confirming the dialog without a name adds
    // nothing.
    if (QTreeWidgetItem* added = appendColumn(name, xpath))
        added->setSelected(true);
}

void ColumnListPage::editColumn() {
    QTreeWidgetItem* row = firstSelected();
    if (row == nullptr)
        return;
    QString name = row->text(0);
    QString xpath = row->text(1);
    if (editInDialog(name, xpath) != QDialog::Accepted)
        return;
    row->setText(0, name);
    row->setText(1, xpath);
}

void ColumnListPage::deleteColumns() {
    if (firstSelected() == nullptr)
        return;
    const auto answer =
        ui::MessageBoxes::ask(window_, QMessageBox::Question, controls_.deleteButton->text(),
                              controls_.deleteQuestion->text(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    // Runs from the bottom up because taking a row shifts those below it: with rows 1 and 2
    // selected, an upward count would take row 1, then look at row 2 and miss the one that had
    // moved to 1. takeTopLevelItem hands the item's ownership over, hence the delete.
    for (int i = controls_.list->topLevelItemCount() - 1; i >= 0; --i)
        if (controls_.list->topLevelItem(i)->isSelected())
            delete controls_.list->takeTopLevelItem(i);
    controls_.list->clearSelection();
}

void ColumnListPage::moveFirstSelected(int step) {
    QTreeWidgetItem* row = firstSelected();
    if (row == nullptr)
        return;
    const int from = controls_.list->indexOfTopLevelItem(row);
    const int to = from + step;
    if (to < 0 || to >= controls_.list->topLevelItemCount())
        return;
    // The rows swap their contents and their selection marks together.
    QTreeWidgetItem* other = controls_.list->topLevelItem(to);
    // The texts are copied first, since the next two lines overwrite them. With "A" selected in
    // row 0, "B" unselected in row 1 and step 1, the rows become "B", "A" and the mark ends on row
    // 1. If both were selected, both stay so.
    const QStringList rowTexts{row->text(0), row->text(1)};
    const bool otherSelected = other->isSelected();
    row->setText(0, other->text(0));
    row->setText(1, other->text(1));
    other->setText(0, rowTexts[0]);
    other->setText(1, rowTexts[1]);
    other->setSelected(true);
    row->setSelected(otherSelected);
}

void ColumnListPage::editOrAddColumn() {
    (firstSelected() != nullptr ? controls_.editColumn : controls_.addColumn)->trigger();
}

} // namespace quintarel
