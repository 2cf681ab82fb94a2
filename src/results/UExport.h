#pragma once

#include "query/ResultTable.h"
#include "results/TableWriters.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class TfrmExport;
}

namespace quintarel {

// The rows of the result grid as the export dialog works on them: a snapshot of the table in
// display order, which the grid's later changes leave alone, the rows the grid shows of it and which
// of those are selected.
struct ResultGrid {
    std::shared_ptr<const ResultTable> table;
    std::optional<std::vector<std::size_t>> shown; // the table's display rows shown, ascending; none: all
    std::vector<bool> selected;                    // per shown row
};

// Writes the chosen rows and columns, with header line and row numbers, to a file in the chosen format
// or as text to the clipboard. Options are kept between openings.
class TfrmExport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExport(QWidget* parent = nullptr);
    ~TfrmExport() override;

    // Prepares the dialog for the grid and shows it modally; lets go of the rows when it closes.
    // Without a table: the cancel result at once.
    int Execute(ResultGrid grid, bool copyMode);

    // The text for the dialog's current choices.
    std::string BuildText(bool selectedOnly) const;

private:
    void btnOKClick();
    bool ColumnsSelected();
    WriteOptions options(bool selectedOnly) const;
    TableFormat chosenFormat() const;

    std::unique_ptr<Ui::TfrmExport> ui;
    ResultGrid source_;
    bool copyMode_ = false;
};

} // namespace quintarel
