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
    : QDialog(parent), ui(std::make_unique<Ui::FavoritesWindow>()), file_(std::move(favoritesFile)) {
    ui->setupUi(this);
    ui->memQuery->setFont(ui::ExpressionFont());
    ui->lvQueries->header()->resizeSection(0, 30);
    ui->lvColumns->header()->resizeSection(0, 150);
    ui->Splitter1->setStretchFactor(0, 1);
    ui->Splitter1->setStretchFactor(1, 0);
    connect(ui->btnSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnDelete, &QPushButton::clicked, this, &FavoritesWindow::btnDeleteClick);
    connect(ui->lvQueries, &QTreeWidget::itemSelectionChanged, this, &FavoritesWindow::showDetails);
    ui::OnDoubleClick(ui->lvQueries, [this] { accept(); });
    ui->lvQueries->installEventFilter(this);
    ui::LetEnterPressFocusedButtons(this);
    ui::KeepPlaceBetweenShowings(this);

    const Expected<std::vector<FavoriteQuery>> read = ReadFavorites(file_);
    if (!read)
        ui::MessageBoxes::showWarning(parentWidget(), QString::fromStdString(read.error().message));
    for (const FavoriteQuery& query : read ? *read : std::vector<FavoriteQuery>())
        appendRow(query);
    if (ui->lvQueries->topLevelItemCount() > 0)
        ui->lvQueries->setCurrentItem(ui->lvQueries->topLevelItem(0));
    UpdateFavoriteButtons();
}

FavoritesWindow::~FavoritesWindow() = default;

void FavoritesWindow::save() {
    update([](std::vector<FavoriteQuery>&) {});
}

void FavoritesWindow::update(const std::function<void(std::vector<FavoriteQuery>&)>& change) {
    const ListFileUpdate<FavoriteQuery> updated = UpdateFavorites(file_, queries_, change);
    showList(updated.list);
    TellListFileUpdateFailures(parentWidget(), file_, ui->lblCannotWrite->text(), updated.readError,
                               updated.writeError);
}

void FavoritesWindow::showList(const std::vector<FavoriteQuery>& queries) {
    const int selected = selectedIndex();
    const std::optional<FavoriteQuery> kept =
        selected >= 0 ? std::optional(queries_[static_cast<std::size_t>(selected)]) : std::nullopt;
    {
        const QSignalBlocker quiet(ui->lvQueries); // the details follow once, below
        ui->lvQueries->clear();
        queries_.clear();
        for (const FavoriteQuery& query : queries)
            appendRow(query);
        const auto found = kept ? std::find(queries_.begin(), queries_.end(), *kept) : queries_.end();
        if (found != queries_.end())
            ui->lvQueries->setCurrentItem(ui->lvQueries->topLevelItem(static_cast<int>(found - queries_.begin())));
    }
    showDetails();
}

void FavoritesWindow::appendRow(const FavoriteQuery& query) {
    queries_.push_back(query);
    new QTreeWidgetItem(ui->lvQueries, {QString::number(queries_.size()), QString::fromStdString(query.name)});
}

int FavoritesWindow::AddFavorite(const std::string& name, const std::string& xPath,
                                 const std::string& columnsFragment) {
    FavoriteQuery added;
    update([&](std::vector<FavoriteQuery>& queries) {
        std::vector<std::string> names;
        for (const FavoriteQuery& query : queries)
            names.push_back(query.name);
        added = {UniqueFavoriteName(names, name), xPath, columnsFragment};
        queries.push_back(added);
    });
    const int row = static_cast<int>(std::find(queries_.begin(), queries_.end(), added) - queries_.begin());
    // The new entry is the one the user is after: selected, its details shown, Select and Delete ready.
    ui->lvQueries->setCurrentItem(ui->lvQueries->topLevelItem(row));
    return row;
}

int FavoritesWindow::selectedIndex() const {
    const auto selected = ui->lvQueries->selectedItems();
    return selected.isEmpty() ? -1 : ui->lvQueries->indexOfTopLevelItem(selected.first());
}

bool FavoritesWindow::GetSelectedFavorite(std::string& xPath, std::string& columnsFragment) const {
    const int index = selectedIndex();
    xPath.clear();
    columnsFragment.clear();
    if (index < 0)
        return false;
    xPath = queries_[static_cast<std::size_t>(index)].xPath;
    columnsFragment = queries_[static_cast<std::size_t>(index)].columns;
    return true;
}

void FavoritesWindow::UpdateFavoriteButtons() {
    const bool selected = selectedIndex() >= 0;
    ui->btnSelect->setEnabled(selected);
    ui->btnDelete->setEnabled(selected);
}

void FavoritesWindow::showDetails() {
    const int index = selectedIndex();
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

void FavoritesWindow::btnDeleteClick() {
    const int index = selectedIndex();
    if (index < 0)
        return;
    const FavoriteQuery chosen = queries_[static_cast<std::size_t>(index)];
    const QString name = QString::fromStdString(chosen.name);
    const auto answer = ui::MessageBoxes::ask(this, QMessageBox::Question, ui->lblDeleting->text(),
                                              ui->lblWouldYouLikeToDelete->text().replace("%s", name),
                                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer != QMessageBox::Ok)
        return;
    ui->lvQueries->clearSelection();
    update([&](std::vector<FavoriteQuery>& queries) {
        if (const auto found = std::find(queries.begin(), queries.end(), chosen); found != queries.end())
            queries.erase(found);
    });
}

void FavoritesWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui->lvQueries->setFocus();
}

bool FavoritesWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->lvQueries && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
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
