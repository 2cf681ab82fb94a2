/*
 * Runs the modal export of a result grid: execFor() takes the grid, fills the column list, presets
 * the choice of rows and blocks until the window closes. OK leads to writeRows(), which turns the
 * controls into WriteOptions and sends the rows to the clipboard or to a file picked in a save
 * dialog. source_ holds rows only while execFor() runs, so writeRows() and options() count on
 * being called in that span, while buildText() gives empty text outside it. The check boxes and
 * lastFile_ carry over from one showing to the next.
 */
#include "results/ExportDialog.h"

#include "ui/DialogPlace.h"
#include "ui/Dialogs.h"
#include "ui/EnterPressesButton.h"
#include "ui/MessageBoxes.h"
#include "ui/ShownName.h"
#include "ui_ExportDialog.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <utility>

namespace quintarel {
namespace {

struct FormatFile {
    ui::FileFilter filter;
    // Without the dot, which suggestedFile() puts in itself.
    QString suffix;
};

// The file type's caption is one of the window's texts.
FormatFile FileOf(TableFormat format, const Ui::ExportDialog& form) {
    switch (format) {
    case TableFormat::Csv:
        return {{form.lblCsvFiles->text(), "*.csv"}, "csv"};
    case TableFormat::Xlsx:
        return {{form.lblExcelWorkbooks->text(), "*.xlsx"}, "xlsx"};
    case TableFormat::Xml:
        return {{form.lblXmlFiles->text(), "*.xml"}, "xml"};
    case TableFormat::Sqlite:
        return {{form.lblSqliteDatabases->text(), "*.sqlite"}, "sqlite"};
    // chosenFormat() returns neither Tsv nor JsonLines; they are listed beside Text to share its
    // file type.
    case TableFormat::Text:
    case TableFormat::Tsv:
    case TableFormat::JsonLines:
        break;
    }
    return {{form.lblTextFiles->text(), "*.txt"}, "txt"};
}

// The size of the dialog as designed; larger texts (a larger font, replaced captions) make it larger.
constexpr QSize kLeastSize(409, 290);

} // namespace

ExportDialog::ExportDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::ExportDialog>()) {
    ui_->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    connect(ui_->btnOK, &QPushButton::clicked, this, &ExportDialog::writeRows);
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The signal comes only when the button changes, so the box's first state is the one set in
    // the form.
    connect(ui_->rbCSV, &QRadioButton::toggled, ui_->cbByteOrderMark, &QWidget::setEnabled);
    ui::LetEnterPressFocusedButtons(this);
    ui::KeepPlaceBetweenShowings(this);
    fitToContents();
}

// Defined here because the header only declares Ui::ExportDialog, and unique_ptr needs the
// complete type to delete it.
ExportDialog::~ExportDialog() = default;

void ExportDialog::fitToContents() {
    // expandedTo() takes the larger value for width and height separately: a hint of 500 x 200
    // gives 500 x 290.
    setFixedSize(minimumSizeHint().expandedTo(kLeastSize));
}

int ExportDialog::execFor(ResultGrid grid, bool copyMode, QWidget* caller) {
    if (grid.table == nullptr)
        return QDialog::Rejected;
    source_ = std::move(grid);
    copyMode_ = copyMode;

    // The list is rebuilt for each grid, so column ticks start afresh, unlike the check boxes.
    ui_->lvColumns->clear();
    auto addColumn = [this](const QString& caption, bool ticked) {
        auto* item = new QTreeWidgetItem(ui_->lvColumns, {caption});
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    };
    // The row number must be the first item: options() uses an item's index as its grid column, 0
    // for the row number and c + 1 for table column c.
    addColumn(QString::fromUtf8(kRowNumberCaption.data(), static_cast<qsizetype>(kRowNumberCaption.size())), false);
    for (std::size_t column = 0; column < source_.table->columnCount(); ++column)
        addColumn(QString::fromStdString(source_.table->columnName(column)), true);

    const auto selected = std::count(source_.selected.begin(), source_.selected.end(), true);
    // Undoes the disabling a showing without a selection may have left. No selected row forces
    // "all", several preset "selected", and exactly one leaves the choice as the last showing had
    // it.
    ui_->rbSelected->setEnabled(true);
    if (selected == 0) {
        ui_->rbAll->setChecked(true);
        ui_->rbSelected->setEnabled(false);
    } else if (selected > 1) {
        ui_->rbSelected->setChecked(true);
    }
    fitToContents(); // the captions may have been replaced since the last showing
    // std::exchange returns the old flag, so the position is adjusted only once.
    if (!std::exchange(placed_, true))
        adjustPosition(caller);
    const int result = exec();
    source_ = {}; // the grid copies the rows before a change while they are shared
    return result;
}

// Reads the controls as they stand now. The result names rows by the table's display rows, not by
// the grid's, so it holds whether or not a filter is on.
WriteOptions ExportDialog::options(bool selectedOnly) const {
    WriteOptions options;
    options.header = ui_->cbIncludeHeaders->isChecked();
    options.rowNumbers = ui_->cbRowNumbers->isChecked();
    // Read even while the box is disabled; of the format writers only WriteCsv takes it.
    options.byteOrderMark = ui_->cbByteOrderMark->isChecked();
    for (int i = 0; i < ui_->lvColumns->topLevelItemCount(); ++i)
        if (ui_->lvColumns->topLevelItem(i)->checkState(0) == Qt::Checked)
            options.gridColumns.push_back(static_cast<std::size_t>(i));
    if (selectedOnly) {
        // Engaged even when nothing is selected: an empty list means no rows, while no list means
        // all of them.
        options.rows.emplace();
        // Selection marks count shown rows, so a filter's list translates them: shown {2, 5, 9}
        // with marks {false, true, true} gives rows {5, 9}. The marks must not outnumber the shown
        // rows.
        for (std::size_t row = 0; row < source_.selected.size(); ++row)
            if (source_.selected[row])
                options.rows->push_back(source_.shown ? (*source_.shown)[row] : row);
    } else {
        options.rows = source_.shown;
    }
    return options;
}

TableFormat ExportDialog::chosenFormat() const {
    if (ui_->rbCSV->isChecked())
        return TableFormat::Csv;
    if (ui_->rbXLSX->isChecked())
        return TableFormat::Xlsx;
    if (ui_->rbSQLite->isChecked())
        return TableFormat::Sqlite;
    if (ui_->rbXML->isChecked())
        return TableFormat::Xml;
    // Also the answer when none of the four buttons above is checked.
    return TableFormat::Text;
}

std::string ExportDialog::buildText(bool selectedOnly) const {
    if (source_.table == nullptr)
        return {};
    return CopiedText(*source_.table, options(selectedOnly));
}

// Refuses an export without a ticked column and says so. The separate row numbers box does not
// count as a column. The list is never empty during a showing, as execFor() adds at least the row
// number.
bool ExportDialog::columnsSelected() {
    const int count = ui_->lvColumns->topLevelItemCount();
    for (int i = 0; i < count; ++i)
        if (ui_->lvColumns->topLevelItem(i)->checkState(0) == Qt::Checked)
            return true;
    if (count > 0)
        ui::MessageBoxes::ask(this, QMessageBox::Warning, ui_->lblWarninig->text(), ui_->lblNoSelected->text(),
                              QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

QString ExportDialog::suggestedFile(const QString& suffix) const {
    // The folder and name of the last file chosen, in the format chosen now.
    if (lastFile_.isEmpty())
        return QDir::current().absoluteFilePath(tr("Result") + "." + suffix);
    // completeBaseName() drops only the last suffix, so "a.b.csv" becomes "a.b.xlsx" when the
    // format changes to Xlsx.
    const QFileInfo last(lastFile_);
    return last.dir().absoluteFilePath(last.completeBaseName() + "." + suffix);
}

// Only a finished copy or save accepts the dialog; each other way out leaves it open with its
// choices, so the user can change them and try again.
void ExportDialog::writeRows() {
    if (!columnsSelected())
        return;
    const bool selectedOnly = ui_->rbSelected->isChecked();
    if (copyMode_) {
        const std::string text = buildText(selectedOnly);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        accept();
        return;
    }
    const TableFormat format = chosenFormat();
    const FormatFile kind = FileOf(format, *ui_);
    const QString file = ui::Dialogs::saveFileName(this, {kind.filter, kind.suffix, suggestedFile(kind.suffix)});
    // An empty name means the save dialog was cancelled.
    if (file.isEmpty())
        return;
    // Remembered before saving, so that a retry after a failure starts from the same folder and
    // name.
    lastFile_ = file;
    if (const Status saved = SaveTable(file.toStdString(), *source_.table, format, options(selectedOnly)); !saved) {
        // Both values go into one arg() call, so a "%2" within the file name is not replaced by
        // the error message.
        ui::MessageBoxes::showError(this, ui_->lblCannotCreateFile->text().arg(
                                              ui::ShownName(file), QString::fromStdString(saved.error().message)));
        return;
    }
    accept();
}

} // namespace quintarel
