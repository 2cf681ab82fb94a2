#include "results/UResult.h"

#include "results/ResultTableModel.h"
#include "ui_UResult.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace quintarel {
namespace {

constexpr int kRowNumberWidth = 40;
constexpr int kCellWidth = 200;

} // namespace

TfrmResult::TfrmResult(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmResult>()), model_(new ResultTableModel(table_, this)) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    ui->lvResult->setModel(model_);
    ui->lvResult->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    ui->lvResult->horizontalHeader()->setHighlightSections(false);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The first showing is maximized; later showings keep what the user left.
    setWindowState(windowState() | Qt::WindowMaximized);
}

TfrmResult::~TfrmResult() = default;

RunReport TfrmResult::fillFromRun(const Query& query) {
    model_->beginChange();
    RunReport report = RunQuery(query, table_);
    model_->endChange();
    applyColumnWidths();
    return report;
}

void TfrmResult::applyColumnWidths() {
    QHeaderView* header = ui->lvResult->horizontalHeader();
    for (int column = 0; column < model_->columnCount(); ++column)
        header->resizeSection(column, column == 0 ? kRowNumberWidth : kCellWidth);
}

void TfrmResult::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmResult::FormShow() {
    const bool hasRows = table_.rowCount() > 0;
    ui->lblTotal->setText(QString::number(table_.rowCount()));
    ui->btnExport->setEnabled(hasRows);
    ui->btnCopy->setEnabled(hasRows);
}

void TfrmResult::keyPressEvent(QKeyEvent* event) {
    // No key closes this window, Escape included.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quintarel
