#include "results/UExport.h"

#include "ui/Dialogs.h"
#include "ui/EnterPressesButton.h"
#include "ui/MessageBoxes.h"
#include "ui_UExport.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace quintarel {

TfrmExport::TfrmExport(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmExport>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmExport::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ui::LetEnterPressFocusedButtons(this);
}

TfrmExport::~TfrmExport() = default;

int TfrmExport::Execute(ResultGrid grid, bool copyMode) {
    if (grid.table == nullptr)
        return QDialog::Rejected;
    source_ = std::move(grid);
    copyMode_ = copyMode;

    ui->lvColumns->clear();
    auto addColumn = [this](const QString& caption, bool ticked) {
        auto* item = new QTreeWidgetItem(ui->lvColumns, {caption});
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    };
    addColumn(QString::fromUtf8(kRowNumberCaption.data(), static_cast<qsizetype>(kRowNumberCaption.size())), false);
    for (std::size_t column = 0; column < source_.table->columnCount(); ++column)
        addColumn(QString::fromStdString(source_.table->columnName(column)), true);

    const auto selected = std::count(source_.selected.begin(), source_.selected.end(), true);
    ui->rbSelected->setEnabled(true);
    if (selected == 0) {
        ui->rbAll->setChecked(true);
        ui->rbSelected->setEnabled(false);
    } else if (selected > 1) {
        ui->rbSelected->setChecked(true);
    }
    const int result = exec();
    source_ = {}; // the grid copies the rows before a change while they are shared
    return result;
}

TextOptions TfrmExport::options(bool selectedOnly) const {
    TextOptions options;
    options.includeHeaders = ui->cbIncludeHeaders->isChecked();
    options.rowNumbers = ui->cbRowNumbers->isChecked();
    for (int i = 0; i < ui->lvColumns->topLevelItemCount(); ++i)
        options.ticked.push_back(ui->lvColumns->topLevelItem(i)->checkState(0) == Qt::Checked);
    if (selectedOnly)
        options.selectedRow = source_.selected;
    return options;
}

std::string TfrmExport::BuildText(bool selectedOnly) const {
    if (source_.table == nullptr)
        return {};
    return quintarel::BuildText(*source_.table, options(selectedOnly));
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
    const bool asText = ui->rbText->isChecked();
    const QString file = ui::Dialogs::saveFileName(
        this, asText ? ui::FileFilter{"Text files (*.txt)", "*.txt"} : ui::FileFilter{"XML files (*.xml)", "*.xml"},
        asText ? "txt" : "xml");
    if (file.isEmpty() || !asText) // no XML format exists: nothing is written and the dialog stays
        return;
    if (const Status saved = SaveAsText(file.toStdString(), *source_.table, options(selectedOnly)); !saved) {
        ui::MessageBoxes::showError(
            this, tr("Cannot create file \"%1\". %2").arg(file, QString::fromStdString(saved.error().message)));
        return;
    }
    accept();
}

} // namespace quintarel
