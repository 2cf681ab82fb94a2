/*
 * Shows the saved queries as numbered rows, along with the selected one's expression and columns,
 * and lets the user pick, add or delete one. queries_ and the rows of lvQueries run in parallel,
 * so a row's index is also its query's index. Changes go through update, which passes a function
 * to UpdateFavorites and rebuilds the rows from the list that comes back. A change of selection
 * leads to showDetails, which also sets the buttons.
 */
#include "persistence/FavoritesWindow.h"

#include "persistence/ListFileUpdateFailures.h"
#include "ui/DialogPlace.h"
#include "ui/EnterPressesButton.h"
#include "ui/ExpressionFont.h"
#include "ui/ListDoubleClick.h"
#include "ui/MessageBoxes.h"
#include "ui/ShownName.h"
#include "ui_FavoritesWindow.h"

#include <QKeyEvent>

#include <algorithm>
#include <optional>

namespace quintarel {

FavoritesWindow::FavoritesWindow(std::filesystem::path favoritesFile, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::FavoritesWindow>()), file_(std::move(favoritesFile)) {
    ui_->setupUi(this);
    ui_->memQuery->setFont(ui::ExpressionFont());
    ui_->lvQueries->header()->resizeSection(0, 30);
    ui_->lvColumns->header()->resizeSection(0, 150);
    ui_->Splitter1->setStretchFactor(0, 1);
    ui_->Splitter1->setStretchFactor(1, 0);
    connect(ui_->btnSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->btnDelete, &QPushButton::clicked, this, &FavoritesWindow::deleteSelected);
    connect(ui_->lvQueries, &QTreeWidget::itemSelectionChanged, this, &FavoritesWindow::showDetails);
    ui::OnDoubleClick(ui_->lvQueries, [this] { accept(); });
    ui_->lvQueries->installEventFilter(this);
    ui::LetEnterPressFocusedButtons(this);
    ui::KeepPlaceBetweenShowings(this);

    const Expected<std::vector<FavoriteQuery>> read = ReadFavorites(file_);
    // The window is not on screen yet, so the warning belongs to the parent; the list then starts
    // empty.
    if (!read)
        ui::MessageBoxes::showWarning(parentWidget(), QString::fromStdString(read.error().message));
    for (const FavoriteQuery& query : read ? *read : std::vector<FavoriteQuery>())
        appendRow(query);
    if (ui_->lvQueries->topLevelItemCount() > 0)
        ui_->lvQueries->setCurrentItem(ui_->lvQueries->topLevelItem(0));
    // Selecting the first row has already set the buttons through showDetails, but an empty list
    // sends no signal, so they are set here too.
    updateFavoriteButtons();
}

// Defined here because destroying ui_ needs the full Ui::FavoritesWindow, which the header only
// declares.
FavoritesWindow::~FavoritesWindow() = default;

void FavoritesWindow::save() {
    update([](std::vector<FavoriteQuery>&) {});
}

// queries_ goes along as the fallback for a file that does not read. The list is shown before the
// failures are told, so the rows are current while a message box is open.
void FavoritesWindow::update(const std::function<void(std::vector<FavoriteQuery>&)>& change) {
    const ListFileUpdate<FavoriteQuery> updated = UpdateFavorites(file_, queries_, change);
    showList(updated.list);
    TellListFileUpdateFailures(parentWidget(), file_, ui_->lblCannotWrite->text(), updated.readError,
                               updated.writeError);
}

// The selection is kept as a value, since the rows and queries_ are both emptied. `queries` must
// not be queries_ itself, which is cleared before the loop reads it.
void FavoritesWindow::showList(const std::vector<FavoriteQuery>& queries) {
    const int selected = selectedIndex();
    const std::optional<FavoriteQuery> kept =
        selected >= 0 ? std::optional(queries_[static_cast<std::size_t>(selected)]) : std::nullopt;
    {
        const QSignalBlocker quiet(ui_->lvQueries); // the details follow once, below
        ui_->lvQueries->clear();
        queries_.clear();
        for (const FavoriteQuery& query : queries)
            appendRow(query);
        // A query that was row 2 is found again as row 3 if another window's change put one before
        // it. Name, expression and columns must all match; otherwise no row is selected.
        const auto found = kept ? std::find(queries_.begin(), queries_.end(), *kept) : queries_.end();
        if (found != queries_.end())
            ui_->lvQueries->setCurrentItem(ui_->lvQueries->topLevelItem(static_cast<int>(found - queries_.begin())));
    }
    showDetails();
}

// The push comes first so that the size gives the row's 1-based number: the first query shows 1.
// The tree owns the new item.
void FavoritesWindow::appendRow(const FavoriteQuery& query) {
    queries_.push_back(query);
    new QTreeWidgetItem(ui_->lvQueries, {QString::number(queries_.size()), QString::fromStdString(query.name)});
}

int FavoritesWindow::addFavorite(const std::string& name, const std::string& xPath,
                                 const std::string& columnsFragment) {
    FavoriteQuery added;
    // Names are collected inside the change, from the list just read, so a name another window
    // took counts too: with "Prices" in the file, a second "Prices" is stored as "Prices 2".
    // `added` keeps that final form for the lookup below.
    update([&](std::vector<FavoriteQuery>& queries) {
        std::vector<std::string> names;
        for (const FavoriteQuery& query : queries)
            names.push_back(query.name);
        added = {UniqueFavoriteName(names, name), xPath, columnsFragment};
        queries.push_back(added);
    });
    const int row = static_cast<int>(std::find(queries_.begin(), queries_.end(), added) - queries_.begin());
    // The new entry is the one the user is after: selected, its details shown, Select and Delete ready.
    ui_->lvQueries->setCurrentItem(ui_->lvQueries->topLevelItem(row));
    return row;
}

int FavoritesWindow::selectedIndex() const {
    const auto selected = ui_->lvQueries->selectedItems();
    return selected.isEmpty() ? -1 : ui_->lvQueries->indexOfTopLevelItem(selected.first());
}

// The outputs are emptied first, so a caller gets false and two empty strings when Enter accepted
// the dialog with no row selected.
bool FavoritesWindow::selectedFavorite(std::string& xPath, std::string& columnsFragment) const {
    const int index = selectedIndex();
    xPath.clear();
    columnsFragment.clear();
    if (index < 0)
        return false;
    xPath = queries_[static_cast<std::size_t>(index)].xPath;
    columnsFragment = queries_[static_cast<std::size_t>(index)].columns;
    return true;
}

void FavoritesWindow::updateFavoriteButtons() {
    const bool selected = selectedIndex() >= 0;
    ui_->btnSelect->setEnabled(selected);
    ui_->btnDelete->setEnabled(selected);
}

void FavoritesWindow::showDetails() {
    const int index = selectedIndex();
    ui_->memQuery->clear();
    ui_->lvColumns->clear();
    if (index >= 0) {
        const FavoriteQuery& query = queries_[static_cast<std::size_t>(index)];
        ui_->memQuery->setPlainText(QString::fromStdString(query.xPath));
        for (const QueryColumn& column : ReadColumnsFragment(query.columns))
            new QTreeWidgetItem(ui_->lvColumns,
                                {QString::fromStdString(column.name), QString::fromStdString(column.xpath)});
    }
    updateFavoriteButtons();
}

void FavoritesWindow::deleteSelected() {
    const int index = selectedIndex();
    if (index < 0)
        return;
    // A copy, because update replaces queries_. The entry is later looked up by value, as its
    // index in the file may differ from its row here.
    const FavoriteQuery chosen = queries_[static_cast<std::size_t>(index)];
    const QString name = QString::fromStdString(chosen.name);
    const auto answer = ui::MessageBoxes::ask(this, QMessageBox::Question, ui_->lblDeleting->text(),
                                              ui_->lblWouldYouLikeToDelete->text().replace("%s", name),
                                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer != QMessageBox::Ok)
        return;
    // With nothing selected, showList has no row to restore, so the list comes back without a
    // selection and both buttons are disabled.
    ui_->lvQueries->clearSelection();
    update([&](std::vector<FavoriteQuery>& queries) {
        if (const auto found = std::find(queries.begin(), queries.end(), chosen); found != queries.end())
            queries.erase(found);
    });
}

// Focus on the list lets eventFilter act on Enter and Delete as soon as the window opens.
void FavoritesWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui_->lvQueries->setFocus();
}

bool FavoritesWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->lvQueries && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept(); // even while "Select" is disabled
            return true;
        }
        if (key == Qt::Key_Delete) {
            deleteSelected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quintarel
