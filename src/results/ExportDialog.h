#pragma once

#include "query/ResultTable.h"
#include "results/TableWriters.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class ExportDialog;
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
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportDialog(QWidget* parent = nullptr);
    ~ExportDialog() override;

    // Prepares the dialog for the grid and shows it modally; lets go of the rows when it closes.
    // Without a table: the cancel result at once. The first showing is centred over `caller`, the
    // window it is called from; later ones open where the dialog was left.
    int execFor(ResultGrid grid, bool copyMode, QWidget* caller);

    // The text for the dialog's current choices.
    std::string buildText(bool selectedOnly) const;

private:
    // Gives the dialog the size its texts need, never less than its design size.
    void fitToContents();
    void writeRows();
    bool columnsSelected();
    WriteOptions options(bool selectedOnly) const;
    TableFormat chosenFormat() const;
    // Where the save dialog starts for a file of this suffix.
    QString suggestedFile(const QString& suffix) const;

    std::unique_ptr<Ui::ExportDialog> ui_;
    ResultGrid source_;
    bool copyMode_ = false;
    bool placed_ = false;
    QString lastFile_; // the file last chosen in the save dialog while the program runs
};

} // namespace quintarel
