#pragma once

#include "common/Expected.h"
#include "common/TemporaryFile.h"
#include "query/QueryRun.h"
#include "results/TableWriters.h"

#include <cstddef>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quintarel::cli {

// Writes a run's rows to an output as their sources are kept, in a format written row by row (not
// xlsx); the bytes are those of the whole table written at once. A source's rows wait until it is
// read to its end, in memory and then in a temporary file when they grow, so that a source skipped
// part-way, or one that ends the run with an error, writes nothing; memory stays flat however many
// rows a source has. Nothing at all is written before the first row is kept.
class RowsOutput : public RowReceiver {
public:
    // A source's rows beyond this many bytes wait in a temporary file; tests make it small.
    static constexpr std::size_t kPendingInMemory = std::size_t{16} << 20;

    // `control` is asked to cancel the run when the output refuses bytes.
    RowsOutput(std::ostream& out, TableFormat format, WriteOptions layout, std::vector<std::string> columnNames,
               RunControl& control, std::size_t pendingInMemory = kPendingInMemory);

    void takeRows(ResultTable&& rows) override;
    void settle(RowsFate fate) override;

    // Writes what closes the output (the opening alone when no row came); call when the run is complete.
    void finish();
    // Why the output refused bytes, if it did.
    const std::optional<Error>& failure() const { return failure_; }

private:
    void moveToFile();
    void writeOpening();
    void write(const std::string& bytes);
    void checkOutput();

    std::ostream& out_;
    TableFormat format_;
    WriteOptions layout_;
    ResultTable noRows_; // the columns alone, for the opening and closing
    RunControl& control_;
    std::size_t pendingInMemory_;
    std::size_t written_ = 0; // rows passed to the output
    bool opened_ = false;
    std::string pending_; // the bytes of the source under way's rows
    std::size_t pendingRows_ = 0;
    std::optional<TemporaryFile> spillFile_; // the source under way's earlier rows, once they grew
    std::fstream spill_;
    bool spilled_ = false;
    std::optional<Error> failure_;
};

} // namespace quintarel::cli
