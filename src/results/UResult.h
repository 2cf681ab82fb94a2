#pragma once

#include "query/QueryRun.h"
#include "query/ResultTable.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmResult;
}

namespace quintarel {

class ResultTableModel;

// The window that shows a run's rows; it owns the result between runs.
class TfrmResult : public QDialog {
    Q_OBJECT
public:
    explicit TfrmResult(QWidget* parent = nullptr);
    ~TfrmResult() override;

    // Runs the query into this window's grid (emptied first) and returns the run's report.
    RunReport fillFromRun(const Query& query);

    const ResultTable& table() const { return table_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void applyColumnWidths();

    std::unique_ptr<Ui::TfrmResult> ui;
    ResultTable table_;
    ResultTableModel* model_;
};

} // namespace quintarel
