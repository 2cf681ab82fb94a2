/*
 * Lets the user pick columns, rows and a format, then writes that part of a result to a file or
 * the clipboard. Execute takes over a grid, fills the column list from it and blocks in exec().
 * During that time btnOKClick turns the controls into WriteOptions and passes them to SaveTable
 * or, through BuildText, to CopiedText. source_ holds the grid only while Execute runs, whereas
 * the format, the check boxes and lastFile_ carry over to the next showing.
 */
#include "results/UExport.h"

#include "ui/DialogPlace.h"
#include "ui/Dialogs.h"
#include "ui/EnterPressesButton.h"
#include "ui/MessageBoxes.h"
#include "ui/ShownName.h"
#include "ui_UExport.h"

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
    QString suffix;
};

// The file type's caption is one of the window's texts.
FormatFile FileOf(TableFormat format, const Ui::TfrmExport& form) {
    switch (format) {
    case TableFormat::Csv:
        return {{form.lblCsvFiles->text(), "*.csv"}, "csv"};
    case TableFormat::Xlsx:
        return {{form.lblExcelWorkbooks->text(), "*.xlsx"}, "xlsx"};
    case TableFormat::Xml:
        return {{form.lblXmlFiles->text(), "*.xml"}, "xml"};
    case TableFormat::Sqlite:
        return {{form.lblSqliteDatabases->text(), "*.sqlite"}, "sqlite"};
    // chosenFormat() never returns Tsv or JsonLines; they share the text file type and keep the
    // switch complete without a default.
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

TfrmExport::TfrmExport(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmExport>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmExport::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The mark matters to CSV alone. A tick that stays behind under another format is not
    // consulted by WriteTable, which looks at it only in its Csv case.
    connect(ui->rbCSV, &QRadioButton::toggled, ui->cbByteOrderMark, &QWidget::setEnabled);
    ui::LetEnterPressFocusedButtons(this);
    ui::KeepPlaceBetweenShowings(this);
    fitToContents();
}

// Defined here, where ui_UExport.h makes Ui::TfrmExport a complete type that unique_ptr can
// delete.
TfrmExport::~TfrmExport() = default;

// Takes the larger of the hint and the designed size in each direction: a hint of 380 x 310 gives
// 409 x 310.
void TfrmExport::fitToContents() {
    setFixedSize(minimumSizeHint().expandedTo(kLeastSize));
}

int TfrmExport::Execute(ResultGrid grid, bool copyMode, QWidget* caller) {
    if (grid.table == nullptr)
        return QDialog::Rejected;
    source_ = std::move(grid);
    copyMode_ = copyMode;

    // The list is built anew with the row number column first, so an item's index is its grid
    // column number, which options() relies on.
    ui->lvColumns->clear();
    auto addColumn = [this](const QString& caption, bool ticked) {
        auto* item = new QTreeWidgetItem(ui->lvColumns, {caption});
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    };
    addColumn(QString::fromUtf8(kRowNumberCaption.data(), static_cast<qsizetype>(kRowNumberCaption.size())), false);
    for (std::size_t column = 0; column < source_.table->columnCount(); ++column)
        addColumn(QString::fromStdString(source_.table->columnName(column)), true);

    // No selected row forces all rows, more than one picks the selected ones, and exactly one
    // leaves the radio buttons as they were. The button is enabled first because an earlier
    // showing without a selection may have disabled it.
    const auto selected = std::count(source_.selected.begin(), source_.selected.end(), true);
    ui->rbSelected->setEnabled(true);
    if (selected == 0) {
        ui->rbAll->setChecked(true);
        ui->rbSelected->setEnabled(false);
    } else if (selected > 1) {
        ui->rbSelected->setChecked(true);
    }
    fitToContents(); // the captions may have been replaced since the last showing
    if (!std::exchange(placed_, true))
        adjustPosition(caller);
    const int result = exec();
    source_ = {}; // the grid copies the rows before a change while they are shared
    return result;
}

WriteOptions TfrmExport::options(bool selectedOnly) const {
    WriteOptions options;
    options.header = ui->cbIncludeHeaders->isChecked();
    options.rowNumbers = ui->cbRowNumbers->isChecked();
    options.byteOrderMark = ui->cbByteOrderMark->isChecked();
    for (int i = 0; i < ui->lvColumns->topLevelItemCount(); ++i)
        if (ui->lvColumns->topLevelItem(i)->checkState(0) == Qt::Checked)
            options.gridColumns.push_back(static_cast<std::size_t>(i));
    // The flags count shown rows, while the writer wants display rows: with shown = {2, 5, 9} and
    // the last two flagged, rows becomes {5, 9}. Without a shown list the two numberings are the
    // same.
    if (selectedOnly) {
        options.rows.emplace();
        for (std::size_t row = 0; row < source_.selected.size(); ++row)
            if (source_.selected[row])
                options.rows->push_back(source_.shown ? (*source_.shown)[row] : row);
    } else {
        options.rows = source_.shown;
    }
    return options;
}

TableFormat TfrmExport::chosenFormat() const {
    if (ui->rbCSV->isChecked())
        return TableFormat::Csv;
    if (ui->rbXLSX->isChecked())
        return TableFormat::Xlsx;
    if (ui->rbSQLite->isChecked())
        return TableFormat::Sqlite;
    if (ui->rbXML->isChecked())
        return TableFormat::Xml;
    return TableFormat::Text;
}

// Gives an empty text outside Execute, when no table is held.
std::string TfrmExport::BuildText(bool selectedOnly) const {
    if (source_.table == nullptr)
        return {};
    return CopiedText(*source_.table, options(selectedOnly));
}

bool TfrmExport::ColumnsSelected() {
    const int count = ui->lvColumns->topLevelItemCount();
    for (int i = 0; i < count; ++i)
        if (ui->lvColumns->topLevelItem(i)->checkState(0) == Qt::Checked)
            return true;
    if (count > 0)
        ui::MessageBoxes::ask(this, QMessageBox::Warning, ui->lblWarninig->text(), ui->lblNoSelected->text(),
                              QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

QString TfrmExport::suggestedFile(const QString& suffix) const {
    // The folder and name of the last file chosen, in the format chosen now.
    if (lastFile_.isEmpty())
        return QDir::current().absoluteFilePath(tr("Result") + "." + suffix);
    // completeBaseName drops only the last suffix: after "run.v2.csv", choosing xlsx suggests
    // "run.v2.xlsx" in the same folder.
    const QFileInfo last(lastFile_);
    return last.dir().absoluteFilePath(last.completeBaseName() + "." + suffix);
}

void TfrmExport::btnOKClick() {
    if (!ColumnsSelected())
        return;
    const bool selectedOnly = ui->rbSelected->isChecked();
    if (copyMode_) {
        const std::string text = BuildText(selectedOnly);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        accept();
        return;
    }
    const TableFormat format = chosenFormat();
    const FormatFile kind = FileOf(format, *ui);
    const QString file = ui::Dialogs::saveFileName(this, {kind.filter, kind.suffix, suggestedFile(kind.suffix)});
    if (file.isEmpty())
        return;
    // Remembered before saving, so that the name is suggested again after a failed attempt, which
    // leaves the dialog open.
    lastFile_ = file;
    if (const Status saved = SaveTable(file.toStdString(), *source_.table, format, options(selectedOnly)); !saved) {
        // Both values go into one arg() call, so a "%2" inside the file name is not taken for a
        // placeholder.
        ui::MessageBoxes::showError(this, ui->lblCannotCreateFile->text().arg(
                                              ui::ShownName(file), QString::fromStdString(saved.error().message)));
        return;
    }
    accept();
}

} // namespace quintarel
