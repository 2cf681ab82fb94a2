/*
 * Drives a dialog whose grid shows a model's rows, all of them or those a filter lets through.
 * adopt() hands a new table to the model and keeps the run's skipped sources; each showing then
 * resets the sort state and brings buttons and labels up to date. Sorting and duplicate removal go
 * through reorderRows, which turns the selection into one flag per shown row, lets the model
 * change, and selects the flagged rows again. Keys reach handleKey by two ways: the filter on the
 * child widgets and the window's own key handler.
 */
#include "results/ResultWindow.h"

#include "results/ResultTableModel.h"
#include "results/SkippedSourcesDialog.h"
#include "ui/ColumnFit.h"
#include "ui/EnterPressesButton.h"
#include "ui/MessageBoxes.h"
#include "ui/WaitCursor.h"
#include "ui_ResultWindow.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace quintarel {
namespace {

constexpr int kRowNumberWidth = 40;
constexpr int kCellWidth = 200;

// The key code (XKB, on X11 and Wayland alike) of the key that types C on a Latin layout.
constexpr quint32 kKeyCodeOfC = 54;

// The C key: the one that types C, or under a layout without Latin letters the key at C's place.
bool IsKeyC(const QKeyEvent* event) {
    if (event->key() == Qt::Key_C)
        return true;
    // A Latin letter other than C rules the key out even at C's place: where a layout types J
    // there, Ctrl+J must not copy. Only a key that gives no Latin letter is judged by its place.
    const bool latinLetter = event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z;
    return !latinLetter && event->nativeScanCode() == kKeyCodeOfC;
}

} // namespace

// The model is a child of the window, which deletes it. setupUi has to come first, since it
// creates the widgets that the rest of the constructor connects and filters.
ResultWindow::ResultWindow(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::ResultWindow>()), model_(new ResultTableModel(this)) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    ui_->lvResult->setModel(model_);
    ui_->lvResult->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    ui_->lvResult->horizontalHeader()->setHighlightSections(false);
    ui_->lvResult->horizontalHeader()->setSectionsClickable(true);
    connect(ui_->lvResult->horizontalHeader(), &QHeaderView::sectionClicked, this, &ResultWindow::sortByColumn);
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->btnDeleteDuplicates, &QPushButton::clicked, this, &ResultWindow::deleteDuplicates);
    connect(ui_->btnExport, &QPushButton::clicked, this, [this] {
        // export_ is not owned and stays null until setExportDialog is called; until then this
        // button and the copy button do nothing.
        if (export_ != nullptr)
            export_->execFor(grid(), false, this);
    });
    connect(ui_->btnCopy, &QPushButton::clicked, this, [this] {
        if (export_ != nullptr)
            export_->execFor(grid(), true, this);
    });
    connect(ui_->lblSkipped, &ui::LinkLabel::clicked, this, &ResultWindow::showSkipped);
    connect(ui_->edtFilter, &QLineEdit::textChanged, this, &ResultWindow::filterRows);
    connect(ui_->cbFilterColumn, &QComboBox::currentIndexChanged, this, &ResultWindow::filterRows);
    ui::LetEnterPressFocusedButtons(this);
    // The window sees keys before the focused control.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // The first showing is maximized; later showings keep what the user left.
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Defined here because the unique_ptr needs the complete Ui::ResultWindow to delete it, and the
// header only declares that class.
ResultWindow::~ResultWindow() = default;

void ResultWindow::adopt(ResultTable table, const RunReport& report) {
    // A new result starts unfiltered, its own columns to pick from.
    {
        // Without the blockers, clearing the text and refilling the list would run filterRows
        // while the model still holds the previous table.
        const QSignalBlocker blockText(ui_->edtFilter);
        const QSignalBlocker blockColumn(ui_->cbFilterColumn);
        ui_->edtFilter->clear();
        // Entry 0 of the list stays, as it stands for every column; the table's column c becomes
        // entry c + 1.
        while (ui_->cbFilterColumn->count() > 1)
            ui_->cbFilterColumn->removeItem(1);
        for (std::size_t column = 0; column < table.columnCount(); ++column)
            ui_->cbFilterColumn->addItem(QString::fromStdString(table.columnName(column)));
        ui_->cbFilterColumn->setCurrentIndex(0);
    }
    // The column names above are read before this line, as the table is moved from here. Total and
    // widths follow because they ask the model about the new table.
    model_->adopt(std::move(table));
    updateTotal();
    applyColumnWidths();
    skipped_ = report.skipped;
    sources_ = report.sources;
}

const ResultTable& ResultWindow::table() const {
    return model_->table();
}

ResultGrid ResultWindow::grid() const {
    return ResultGrid{model_->snapshot(), model_->shownRows(), selectedRows()};
}

// One flag per shown row, not per row of the table. A row counts as selected as soon as a selected
// range touches it, and overlapping ranges only set its flag again.
std::vector<bool> ResultWindow::selectedRows() const {
    std::vector<bool> selected(static_cast<std::size_t>(model_->rowCount()), false);
    for (const QItemSelectionRange& range : ui_->lvResult->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            selected[static_cast<std::size_t>(row)] = true;
    return selected;
}

void ResultWindow::applyColumnWidths() {
    QHeaderView* header = ui_->lvResult->horizontalHeader();
    for (int column = 0; column < model_->columnCount(); ++column)
        header->resizeSection(column, column == 0 ? kRowNumberWidth : kCellWidth);
    // The last row holds the largest number; sorting keeps the numbers and de-duplicating lowers them.
    ui::WidenColumnToFit(ui_->lvResult, header, model_->index(model_->rowCount() - 1, 0));
}

void ResultWindow::showEvent(QShowEvent* event) {
    prepareShowing();
    QDialog::showEvent(event);
}

void ResultWindow::prepareShowing() {
    const bool hasRows = table().rowCount() > 0;
    updateTotal();
    resetSortState();
    ui_->btnExport->setEnabled(hasRows);
    ui_->btnCopy->setEnabled(hasRows);
    // The grid takes the first focus at every showing, whatever had it when the window last closed.
    ui_->lvResult->setFocus();
    // The pattern stays untouched in a label of its own and only the filled-in text goes to
    // lblSkipped, so the next showing finds the place markers again.
    ui_->lblSkipped->setVisible(!skipped_.empty());
    if (!skipped_.empty())
        ui_->lblSkipped->setText(ui_->lblSourcesWereSkipped->text().arg(skipped_.size()).arg(sources_));
}

void ResultWindow::resetSortState() {
    sortDirections_.assign(static_cast<std::size_t>(model_->columnCount()), 0);
    ui_->lvResult->horizontalHeader()->setSortIndicatorShown(false);
}

void ResultWindow::sortByColumn(int section) {
    // sortDirections_ is empty until the first showing sizes it, so this check also drops clicks
    // that come before.
    if (section < 0 || static_cast<std::size_t>(section) >= sortDirections_.size())
        return;
    // 0 means not sorted by, 1 ascending, -1 descending. A first click on column 2 gives 1, a
    // second -1; a click on column 3 then sets column 2 back to 0 and column 3 to 1.
    int& direction = sortDirections_[static_cast<std::size_t>(section)];
    if (direction != 0) {
        direction = -direction;
    } else {
        resetSortState();
        sortDirections_[static_cast<std::size_t>(section)] = 1;
    }
    // Looked up afresh because resetSortState reassigns the vector, after which the reference
    // above may no longer be used.
    const bool ascending = sortDirections_[static_cast<std::size_t>(section)] > 0;
    reorderRows([&](std::vector<bool>* selected) {
        model_->sortByGridColumn(static_cast<std::size_t>(section), ascending, selected);
    });
    QHeaderView* header = ui_->lvResult->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(section, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void ResultWindow::deleteDuplicates() {
    const auto answer = ui::MessageBoxes::ask(this, QMessageBox::Question, ui_->btnDeleteDuplicates->text(),
                                              ui_->lblWouldYouLikeToDeleteItem->text(),
                                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer != QMessageBox::Ok)
        return;
    reorderRows([this](std::vector<bool>* selected) { model_->removeDuplicates(selected); });
    updateTotal();
    // The rows are now in the order of all their cells, which no header claims.
    ui_->lvResult->horizontalHeader()->setSortIndicatorShown(false);
}

void ResultWindow::filterRows() {
    ui::WaitCursor wait;
    const int picked = ui_->cbFilterColumn->currentIndex();
    // Entry 3 of the list is the table's column 2; entry 0, or no entry at all, searches every
    // column.
    model_->setFilter(ui_->edtFilter->text().toStdString(),
                      picked > 0 ? std::optional<std::size_t>(static_cast<std::size_t>(picked - 1)) : std::nullopt);
    updateTotal();
}

// With a filter on, the text gives the shown rows and then all of them, such as 5 and 120;
// otherwise just 120.
void ResultWindow::updateTotal() {
    const QString all = QString::number(table().rowCount());
    ui_->lblTotal->setText(model_->filtered() ? ui_->lblShownOfAll->text().arg(model_->rowCount()).arg(all) : all);
}

// The flags are taken before the change, while they still match the rows. The change must leave
// one flag per row in the new order, as each position is used as a model row below.
void ResultWindow::reorderRows(const std::function<void(std::vector<bool>*)>& change) {
    ui::WaitCursor wait;
    std::vector<bool> selected = selectedRows();
    change(&selected);
    // The selected rows stay selected at their new places, in runs of neighbouring rows.
    QItemSelection selection;
    for (std::size_t row = 0; row < selected.size(); ++row) {
        if (!selected[row])
            continue;
        // Flags 0,1,1,0,1 give two ranges, rows 1 to 2 and row 4; one range per run keeps a large
        // selection small.
        const std::size_t first = row;
        while (row + 1 < selected.size() && selected[row + 1])
            ++row;
        selection.select(model_->index(static_cast<int>(first), 0), model_->index(static_cast<int>(row), 0));
    }
    QItemSelectionModel* selectionModel = ui_->lvResult->selectionModel();
    // Only column 0 was put into the ranges; the Rows flag widens them to whole rows, and
    // ClearAndSelect drops whatever selection the change left behind.
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!selection.isEmpty())
        selectionModel->setCurrentIndex(selection.first().topLeft(), QItemSelectionModel::NoUpdate);
}

void ResultWindow::copyRows(bool selectedOnly) {
    WriteOptions options = EveryQueryColumn(table());
    const std::vector<bool> selected = selectedRows();
    // Without a selection or a filter the options stay as they are for the whole table. Otherwise
    // the rows are listed, translated from shown to display rows: if the filter shows display rows
    // 2, 5 and 9 and the second is selected, the list is just 5.
    if (selectedOnly || model_->filtered()) {
        options.rows.emplace(); // ascending, as the model shows the display rows
        for (std::size_t row = 0; row < selected.size(); ++row)
            if (!selectedOnly || selected[row])
                options.rows->push_back(model_->displayRow(static_cast<int>(row)));
    }
    const std::string copied = CopiedText(table(), options);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(copied.data(), static_cast<qsizetype>(copied.size())));
}

// Returns true when the key is used up, so that callers pass it no further.
bool ResultWindow::handleKey(const QKeyEvent* event) {
    if (event->matches(QKeySequence::Find)) {
        ui_->edtFilter->setFocus(Qt::ShortcutFocusReason);
        ui_->edtFilter->selectAll();
        return true;
    }
    if (event->key() == Qt::Key_Escape && !ui_->edtFilter->text().isEmpty()) {
        // Clearing the field emits textChanged, which runs filterRows and brings all rows back.
        ui_->edtFilter->clear();
        return true;
    }
    if (!IsKeyC(event) || !(event->modifiers() & Qt::ControlModifier))
        return false;
    // Text picked in the filter field is what Ctrl+C copies there.
    if (ui_->edtFilter->hasFocus() && ui_->edtFilter->hasSelectedText())
        return false;
    ui::WaitCursor wait;
    copyRows(ui_->lvResult->selectionModel()->hasSelection());
    return true;
}

bool ResultWindow::eventFilter(QObject* watched, QEvent* event) {
    // The type is checked first, as the cast is valid for key events only. Returning true keeps
    // the key from the child.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void ResultWindow::keyPressEvent(QKeyEvent* event) {
    // No key closes this window, Escape included.
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own handler would reject the dialog on Escape; accepting the event also keeps
        // it from going on to a parent.
        event->accept();
        return;
    }
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

void ResultWindow::showSkipped() {
    SkippedSourcesDialog dialog(
        skipped_, {ui_->lblSkippedSources->text(), ui_->lblSkippedFile->text(), ui_->lblSkippedReason->text()}, this);
    dialog.exec();
}

} // namespace quintarel
