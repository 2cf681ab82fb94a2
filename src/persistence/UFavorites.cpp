/*
 * Shows the saved queries in a list, with the expression and columns of the selected one beside
 * it, and writes the file again after each addition or deletion. The list and queries_ run in
 * parallel: row i stands for queries_[i], so whatever adds or removes a row has to do the same to
 * the vector. A change of selection drives showDetails, which refills the details and then the
 * buttons. After the dialog is accepted, GetSelectedFavorite hands out the chosen query.
 */
#include "persistence/UFavorites.h"

#include "ui/DialogPlace.h"
#include "ui/EnterPressesButton.h"
#include "ui/ExpressionFont.h"
#include "ui/ListDoubleClick.h"
#include "ui/MessageBoxes.h"
#include "ui/ShownName.h"
#include "ui_UFavorites.h"

#include <QKeyEvent>

namespace quintarel {

TfrmFavorites::TfrmFavorites(std::filesystem::path favoritesFile, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmFavorites>()), file_(std::move(favoritesFile)) {
    ui->setupUi(this);
    ui->memQuery->setFont(ui::ExpressionFont());
    ui->lvQueries->header()->resizeSection(0, 30);
    ui->lvColumns->header()->resizeSection(0, 150);
    ui->Splitter1->setStretchFactor(0, 1);
    ui->Splitter1->setStretchFactor(1, 0);
    connect(ui->btnSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TfrmFavorites::btnDeleteClick);
    // Connected before any row is added, so that selecting the first row further down already
    // fills the details.
    connect(ui->lvQueries, &QTreeWidget::itemSelectionChanged, this, &TfrmFavorites::showDetails);
    ui::OnDoubleClick(ui->lvQueries, [this] { accept(); });
    ui->lvQueries->installEventFilter(this);
    ui::LetEnterPressFocusedButtons(this);
    ui::KeepPlaceBetweenShowings(this);

    const Expected<std::vector<FavoriteQuery>> read = ReadFavorites(file_);
    // The dialog is not on screen yet, so the warning belongs to the parent window. The list then
    // starts out empty.
    if (!read)
        ui::MessageBoxes::showWarning(parentWidget(), QString::fromStdString(read.error().message));
    for (const FavoriteQuery& query : read ? *read : std::vector<FavoriteQuery>())
        appendRow(query);
    if (ui->lvQueries->topLevelItemCount() > 0)
        ui->lvQueries->setCurrentItem(ui->lvQueries->topLevelItem(0));
    // With an empty list no selection signal comes, and this call is what disables Select and
    // Delete.
    UpdateFavoriteButtons();
}

TfrmFavorites::~TfrmFavorites() = default;

void TfrmFavorites::save() {
    // A failed write is only reported: the change stays in the list and in queries_, and the next
    // save tries to write it again.
    if (const Status written = WriteFavorites(file_, queries_); !written)
        ui::MessageBoxes::showError(
            parentWidget(),
            ui->lblCannotWrite->text().arg(ui::ShownName(file_), QString::fromStdString(written.error().message)));
}

void TfrmFavorites::appendRow(const FavoriteQuery& query) {
    // The vector grows first, so its size is already the new row's number counted from 1. The tree
    // owns the item.
    queries_.push_back(query);
    new QTreeWidgetItem(ui->lvQueries, {QString::number(queries_.size()), QString::fromStdString(query.name)});
}

int TfrmFavorites::AddFavorite(const std::string& name, const std::string& xPath, const std::string& columnsFragment) {
    std::vector<std::string> names;
    for (const FavoriteQuery& query : queries_)
        names.push_back(query.name);
    // The name is made unique against the entries already there, before the new one joins them.
    appendRow({UniqueFavoriteName(names, name), xPath, columnsFragment});
    // The new entry is the one the user is after: selected, its details shown, Select and Delete ready.
    ui->lvQueries->setCurrentItem(ui->lvQueries->topLevelItem(ui->lvQueries->topLevelItemCount() - 1));
    save();
    return static_cast<int>(queries_.size()) - 1;
}

// The row number doubles as the index into queries_; -1 means no selection, and callers must test
// for it before indexing.
int TfrmFavorites::selectedIndex() const {
    const auto selected = ui->lvQueries->selectedItems();
    return selected.isEmpty() ? -1 : ui->lvQueries->indexOfTopLevelItem(selected.first());
}

bool TfrmFavorites::GetSelectedFavorite(std::string& xPath, std::string& columnsFragment) const {
    const int index = selectedIndex();
    // Cleared before the test, so a caller that gets false also finds both strings empty and not
    // left over from an earlier call.
    xPath.clear();
    columnsFragment.clear();
    if (index < 0)
        return false;
    xPath = queries_[static_cast<std::size_t>(index)].xPath;
    columnsFragment = queries_[static_cast<std::size_t>(index)].columns;
    return true;
}

void TfrmFavorites::UpdateFavoriteButtons() {
    const bool selected = selectedIndex() >= 0;
    ui->btnSelect->setEnabled(selected);
    ui->btnDelete->setEnabled(selected);
}

void TfrmFavorites::showDetails() {
    const int index = selectedIndex();
    // Emptied even when nothing is selected, so the details of a deselected or deleted query do
    // not linger.
    ui->memQuery->clear();
    ui->lvColumns->clear();
    if (index >= 0) {
        const FavoriteQuery& query = queries_[static_cast<std::size_t>(index)];
        ui->memQuery->setPlainText(QString::fromStdString(query.xPath));
        for (const QueryColumn& column : ReadColumnsFragment(query.columns))
            new QTreeWidgetItem(ui->lvColumns,
                                {QString::fromStdString(column.name), QString::fromStdString(column.xpath)});
    }
    UpdateFavoriteButtons();
}

void TfrmFavorites::btnDeleteClick() {
    const int index = selectedIndex();
    // The Delete key leads here too, whether or not the button is enabled, so the selection has to
    // be tested again.
    if (index < 0)
        return;
    // A copy of the name, taken for the question while the entry still exists.
    const QString name = QString::fromStdString(queries_[static_cast<std::size_t>(index)].name);
    const auto answer = ui::MessageBoxes::ask(this, QMessageBox::Question, ui->lblDeleting->text(),
                                              ui->lblWouldYouLikeToDelete->text().replace("%s", name),
                                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer != QMessageBox::Ok)
        return;
    queries_.erase(queries_.begin() + index);
    // takeTopLevelItem only detaches the item from the tree, so it has to be deleted here.
    delete ui->lvQueries->takeTopLevelItem(index);
    renumber();
    // Called outright so that the details and buttons match the list as it stands after the
    // removal, including when it has become empty.
    showDetails();
    save();
}

// Deleting the second of three rows leaves the numbers 1 and 3; this makes them 1 and 2 again.
void TfrmFavorites::renumber() {
    for (int i = 0; i < ui->lvQueries->topLevelItemCount(); ++i)
        ui->lvQueries->topLevelItem(i)->setText(0, QString::number(i + 1));
}

void TfrmFavorites::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The keys handled in eventFilter count only while the list has the focus, so it gets it at
    // every showing.
    ui->lvQueries->setFocus();
}

bool TfrmFavorites::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->lvQueries && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With nothing selected the dialog still closes as accepted, and GetSelectedFavorite
            // then returns false.
            accept(); // even while "Select" is disabled
            return true;
        }
        if (key == Qt::Key_Delete) {
            btnDeleteClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quintarel
