#pragma once

#include "query/QueryRun.h"
#include "query/ResultTable.h"
#include "results/ExportDialog.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class ResultWindow;
}

namespace quintarel {

class ResultTableModel;

// The window that shows a run's rows; it owns the result between runs. Rows can be filtered by the
// text of a cell, sorted by a header click, cleared of duplicates, copied with Ctrl+C and exported;
// with a filter on, all of these work on the rows shown.
class ResultWindow : public QDialog {
    Q_OBJECT
public:
    explicit ResultWindow(QWidget* parent = nullptr);
    ~ResultWindow() override;

    void setExportDialog(ExportDialog* dialog) { export_ = dialog; }

    // Takes over a run's rows; the sources it skipped are offered under the grid.
    void adopt(ResultTable table, const RunReport& report);

    // All rows in display order, shown or not; valid until the next change.
    const ResultTable& table() const;
    // The grid as the export dialog takes it: the rows as they stand and which are selected.
    ResultGrid grid() const;

    // Copies the query cells of the selected rows (all shown rows when none is selected) to the clipboard.
    void copyRows(bool selectedOnly);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepareShowing();
    void resetSortState();
    void sortByColumn(int section);
    void deleteDuplicates();
    void filterRows();
    void updateTotal();
    // Runs a change of the rows' order, or of the rows, that carries the selection along.
    void reorderRows(const std::function<void(std::vector<bool>* selected)>& change);
    void showSkipped();
    bool handleKey(const QKeyEvent* event);
    void applyColumnWidths();
    std::vector<bool> selectedRows() const;

    std::unique_ptr<Ui::ResultWindow> ui_;
    ResultTableModel* model_;
    ExportDialog* export_ = nullptr;
    std::vector<int> sortDirections_;
    std::vector<SkippedSource> skipped_;
    std::size_t sources_ = 0;
};

} // namespace quintarel
