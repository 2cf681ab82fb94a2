/*
 * Shows a run's result in a grid that can be sorted, filtered and cleared of duplicates, and
 * passes its rows on to the clipboard or the export dialog. model_ holds the table and does the
 * reordering and filtering; the window turns clicks and keys into calls on it and then brings
 * selection, total and sort indicator back in step. adopt() loads a result, and each showing
 * resets the sort state through FormShow. Two row numberings meet here: view rows, counted among
 * those shown, and display rows of the whole table, which displayRow() gives.
 */
#include "results/UResult.h"

#include "results/ResultTableModel.h"
#include "results/SkippedSourcesDialog.h"
#include "ui/ColumnFit.h"
#include "ui/EnterPressesButton.h"
#include "ui/MessageBoxes.h"
#include "ui/WaitCursor.h"
#include "ui_UResult.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace quintarel {
namespace {

// Starting widths in pixels; applyColumnWidths lets the row number column grow when the last
// number needs more.
constexpr int kRowNumberWidth = 40;
constexpr int kCellWidth = 200;

// The key code (XKB, on X11 and Wayland alike) of the key that types C on a Latin layout.
constexpr quint32 kKeyCodeOfC = 54;

// The C key: the one that types C, or under a layout without Latin letters the key at C's place.
bool IsKeyC(const QKeyEvent* event) {
    if (event->key() == Qt::Key_C)
        return true;
    // Under a Cyrillic layout the key at C's place yields no Latin letter and counts as C. Under
    // Dvorak the same key types J, a Latin letter, so it does not, and only the key that types C
    // copies.
    const bool latinLetter = event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z;
    return !latinLetter && event->nativeScanCode() == kKeyCodeOfC;
}

} // namespace

TfrmResult::TfrmResult(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmResult>()), model_(new ResultTableModel(this)) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    ui->lvResult->setModel(model_);
    ui->lvResult->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    ui->lvResult->horizontalHeader()->setHighlightSections(false);
    ui->lvResult->horizontalHeader()->setSectionsClickable(true);
    connect(ui->lvResult->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmResult::lvResultColumnClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnDeleteDuplicates, &QPushButton::clicked, this, &TfrmResult::btnDeleteDuplicatesClick);
    // This button and the next open the same export dialog: false writes to a file, true copies to
    // the clipboard. Without an export dialog they do nothing.
    connect(ui->btnExport, &QPushButton::clicked, this, [this] {
        if (export_ != nullptr)
            export_->Execute(grid(), false, this);
    });
    connect(ui->btnCopy, &QPushButton::clicked, this, [this] {
        if (export_ != nullptr)
            export_->Execute(grid(), true, this);
    });
    connect(ui->lblSkipped, &ui::LinkLabel::clicked, this, &TfrmResult::showSkipped);
    connect(ui->edtFilter, &QLineEdit::textChanged, this, &TfrmResult::edtFilterChange);
    connect(ui->cbFilterColumn, &QComboBox::currentIndexChanged, this, &TfrmResult::edtFilterChange);
    ui::LetEnterPressFocusedButtons(this);
    // The window sees keys before the focused control.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // The first showing is maximized; later showings keep what the user left.
    setWindowState(windowState() | Qt::WindowMaximized);
}

TfrmResult::~TfrmResult() = default;

void TfrmResult::adopt(ResultTable table, const RunReport& report) {
    // A new result starts unfiltered, its own columns to pick from.
    {
        // Without the blockers, the changes below would call edtFilterChange and filter the old
        // table, still in the model, by a half-built column list.
        const QSignalBlocker blockText(ui->edtFilter);
        const QSignalBlocker blockColumn(ui->cbFilterColumn);
        ui->edtFilter->clear();
        // Item 0 stays, since it stands for no particular column. The names must be read before
        // the table is moved into the model.
        while (ui->cbFilterColumn->count() > 1)
            ui->cbFilterColumn->removeItem(1);
        for (std::size_t column = 0; column < table.columnCount(); ++column)
            ui->cbFilterColumn->addItem(QString::fromStdString(table.columnName(column)));
        ui->cbFilterColumn->setCurrentIndex(0);
    }
    model_->adopt(std::move(table));
    UpdateTotal();
    applyColumnWidths();
    skipped_ = report.skipped;
    sources_ = report.sources;
}

const ResultTable& TfrmResult::table() const {
    return model_->table();
}

// The flags are counted per view row, in step with shownRows(), so all three parts have to be
// taken from the same state of the model.
ResultGrid TfrmResult::grid() const {
    return ResultGrid{model_->snapshot(), model_->shownRows(), selectedRows()};
}

// One flag per view row. The selection is a set of ranges that may share rows, for instance in
// different columns; setting a flag twice changes nothing.
std::vector<bool> TfrmResult::selectedRows() const {
    std::vector<bool> selected(static_cast<std::size_t>(model_->rowCount()), false);
    for (const QItemSelectionRange& range : ui->lvResult->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            selected[static_cast<std::size_t>(row)] = true;
    return selected;
}

void TfrmResult::applyColumnWidths() {
    QHeaderView* header = ui->lvResult->horizontalHeader();
    for (int column = 0; column < model_->columnCount(); ++column)
        header->resizeSection(column, column == 0 ? kRowNumberWidth : kCellWidth);
    // The last row holds the largest number; sorting keeps the numbers and de-duplicating lowers them.
    ui::WidenColumnToFit(ui->lvResult, header, model_->index(model_->rowCount() - 1, 0));
}

void TfrmResult::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmResult::FormShow() {
    const bool hasRows = table().rowCount() > 0;
    UpdateTotal();
    ResetSortState();
    // Judged by the whole table, not by the rows shown, so a filter that hides every row does not
    // disable the buttons.
    ui->btnExport->setEnabled(hasRows);
    ui->btnCopy->setEnabled(hasRows);
    // The grid takes the first focus at every showing, whatever had it when the window last closed.
    ui->lvResult->setFocus();
    ui->lblSkipped->setVisible(!skipped_.empty());
    if (!skipped_.empty())
        ui->lblSkipped->setText(ui->lblSourcesWereSkipped->text().arg(skipped_.size()).arg(sources_));
}

// An entry is 0 for a column not sorted by, 1 for ascending and -1 for descending. At most one is
// nonzero, because a new column is set only after this reset.
void TfrmResult::ResetSortState() {
    SortDirections.assign(static_cast<std::size_t>(model_->columnCount()), 0);
    ui->lvResult->horizontalHeader()->setSortIndicatorShown(false);
}

// The first click on a column sorts it ascending, and further clicks flip the direction. Clicking
// columns 2, 2, 3 gives 2 ascending, 2 descending, then 3 ascending with column 2 back at 0.
void TfrmResult::lvResultColumnClick(int section) {
    if (section < 0 || static_cast<std::size_t>(section) >= SortDirections.size())
        return;
    int& direction = SortDirections[static_cast<std::size_t>(section)];
    if (direction != 0) {
        direction = -direction;
    } else {
        ResetSortState();
        // Indexed afresh, because the assign() in ResetSortState invalidates the reference
        // `direction`.
        SortDirections[static_cast<std::size_t>(section)] = 1;
    }
    const bool ascending = SortDirections[static_cast<std::size_t>(section)] > 0;
    reorderRows([&](std::vector<bool>* selected) {
        model_->sortByGridColumn(static_cast<std::size_t>(section), ascending, selected);
    });
    QHeaderView* header = ui->lvResult->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(section, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TfrmResult::btnDeleteDuplicatesClick() {
    const auto answer = ui::MessageBoxes::ask(this, QMessageBox::Question, ui->btnDeleteDuplicates->text(),
                                              ui->lblWouldYouLikeToDeleteItem->text(),
                                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer != QMessageBox::Ok)
        return;
    // Goes through reorderRows because removing duplicates both moves and drops rows, and the
    // selection has to follow.
    reorderRows([this](std::vector<bool>* selected) { model_->removeDuplicates(selected); });
    UpdateTotal();
    // The rows are now in the order of all their cells, which no header claims.
    ui->lvResult->horizontalHeader()->setSortIndicatorShown(false);
}

void TfrmResult::edtFilterChange() {
    ui::WaitCursor wait;
    // Item 1 of the box is table column 0, hence the minus one; item 0 passes nullopt.
    const int picked = ui->cbFilterColumn->currentIndex();
    model_->setFilter(ui->edtFilter->text().toStdString(),
                      picked > 0 ? std::optional<std::size_t>(static_cast<std::size_t>(picked - 1)) : std::nullopt);
    UpdateTotal();
}

// With a filter the label gives the shown count and the full count, otherwise the full count
// alone. It has to be called after whatever changes either number.
void TfrmResult::UpdateTotal() {
    const QString all = QString::number(table().rowCount());
    ui->lblTotal->setText(model_->filtered() ? ui->lblShownOfAll->text().arg(model_->rowCount()).arg(all) : all);
}

// Runs a change that moves or drops rows and rebuilds the selection afterwards. `change` gets the
// flags by old view row and must leave them by new view row, because the loop below reads them as
// such.
void TfrmResult::reorderRows(const std::function<void(std::vector<bool>*)>& change) {
    ui::WaitCursor wait;
    std::vector<bool> selected = selectedRows();
    change(&selected);
    // The selected rows stay selected at their new places, in runs of neighbouring rows.
    QItemSelection selection;
    // Flags {0, 1, 1, 0, 1} give two ranges, rows 1 to 2 and row 4, instead of one range per row.
    for (std::size_t row = 0; row < selected.size(); ++row) {
        if (!selected[row])
            continue;
        const std::size_t first = row;
        while (row + 1 < selected.size() && selected[row + 1])
            ++row;
        selection.select(model_->index(static_cast<int>(first), 0), model_->index(static_cast<int>(row), 0));
    }
    QItemSelectionModel* selectionModel = ui->lvResult->selectionModel();
    // The ranges hold column 0 only, and the Rows flag widens them to whole rows. NoUpdate then
    // moves the current cell without replacing the selection just made.
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!selection.isEmpty())
        selectionModel->setCurrentIndex(selection.first().topLeft(), QItemSelectionModel::NoUpdate);
}

// Copies the selected rows or, when selectedOnly is false, all that are shown. If the filter shows
// display rows 4, 7 and 9 and the first and last are selected, rows becomes {4, 9}. Unfiltered and
// without selectedOnly, rows stays unset, which means the whole table.
void TfrmResult::CopyRows(bool selectedOnly) {
    WriteOptions options = EveryQueryColumn(table());
    const std::vector<bool> selected = selectedRows();
    if (selectedOnly || model_->filtered()) {
        options.rows.emplace(); // ascending, as the model shows the display rows
        for (std::size_t row = 0; row < selected.size(); ++row)
            if (!selectedOnly || selected[row])
                options.rows->push_back(model_->displayRow(static_cast<int>(row)));
    }
    const std::string copied = CopiedText(table(), options);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(copied.data(), static_cast<qsizetype>(copied.size())));
}

// Returns true when the key was used up here, which keeps it from the focused control. Ctrl+C
// copies the selected rows, or all shown ones when nothing is selected.
bool TfrmResult::FormKeyDown(const QKeyEvent* event) {
    if (event->matches(QKeySequence::Find)) {
        ui->edtFilter->setFocus(Qt::ShortcutFocusReason);
        ui->edtFilter->selectAll();
        return true;
    }
    // Clearing the field emits textChanged, so edtFilterChange brings the hidden rows back. With
    // an empty field Escape is not handled here and goes on.
    if (event->key() == Qt::Key_Escape && !ui->edtFilter->text().isEmpty()) {
        ui->edtFilter->clear();
        return true;
    }
    if (!IsKeyC(event) || !(event->modifiers() & Qt::ControlModifier))
        return false;
    // Text picked in the filter field is what Ctrl+C copies there.
    if (ui->edtFilter->hasFocus() && ui->edtFilter->hasSelectedText())
        return false;
    ui::WaitCursor wait;
    CopyRows(ui->lvResult->selectionModel()->hasSelection());
    return true;
}

bool TfrmResult::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TfrmResult::keyPressEvent(QKeyEvent* event) {
    // No key closes this window, Escape included.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would answer Escape with reject(); accepting the event here ends it instead.
        event->accept();
        return;
    }
    // The event filter sits on the child widgets, so a key sent to the window itself is first
    // tried here.
    if (!FormKeyDown(event))
        QDialog::keyPressEvent(event);
}

void TfrmResult::showSkipped() {
    // exec() returns only once the list is closed, so the dialog can live on the stack.
    SkippedSourcesDialog dialog(
        skipped_, {ui->lblSkippedSources->text(), ui->lblSkippedFile->text(), ui->lblSkippedReason->text()}, this);
    dialog.exec();
}

} // namespace quintarel
