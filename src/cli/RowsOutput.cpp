/*
 * Turns rows into output bytes at once but holds them back until the fate of their source is
 * known. Batches are formatted into a string that overflows into a temporary file, and settling
 * either copies both to the output, file first, or drops them. Finishing adds the closing, after
 * the opening if no rows brought it. The first failed write is remembered, asks the run to cancel
 * and stops later writes.
 */
#include "cli/RowsOutput.h"

#include "common/EscapedName.h"
#include "common/LineBreaks.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quintarel::cli {

RowsOutput::RowsOutput(std::ostream& out, TableFormat format, WriteOptions layout, std::vector<std::string> columnNames,
                       RunControl& control, std::size_t pendingInMemory)
    : out_(out), format_(format), layout_(std::move(layout)), control_(control), pendingInMemory_(pendingInMemory) {
    noRows_.setColumns(std::move(columnNames));
}

void RowsOutput::takeRows(ResultTable&& rows) {
    // Room for all the rows that wait in memory, taken once: grown by doubling, every new size
    // would be copied into and written over fresh pages, each one a page fault.
    if (pending_.capacity() < pendingInMemory_)
        pending_.reserve(pendingInMemory_ + pendingInMemory_ / 4);
    StringSink sink(pending_);
    std::ostream pending(&sink);
    // Row numbering goes on across batches: with 100 rows written and 20 waiting, this piece
    // starts from 120.
    WriteTable(rows, format_, layout_, pending, TablePiece{written_ + pendingRows_, false, false});
    pendingRows_ += rows.rowCount();
    if (pending_.size() >= pendingInMemory_)
        moveToFile();
}

void RowsOutput::moveToFile() {
    if (!spillFile_) {
        auto file = TemporaryFile::Create("quintarel-rows-");
        if (!file)
            throw std::runtime_error(file.error().message);
        spillFile_.emplace(std::move(file).value());
        spill_.open(spillFile_->path(), std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
    }
    spill_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    if (!spill_)
        throw std::runtime_error("cannot keep rows in " + EscapedName(spillFile_->path().string()) + ": " +
                                 std::strerror(errno));
    // pendingRows_ stays as it is, since it counts the rows in the file as well.
    pending_.clear();
    spilled_ = true;
}

void RowsOutput::settle(RowsFate fate) {
    if (fate == RowsFate::Kept && pendingRows_ > 0 && !failure_) {
        if (!opened_)
            writeOpening();
        if (spilled_) {
            spill_.seekg(0);
            errno = 0;
            std::string block(1 << 20, '\0');
            // The last block is usually short and sets the fail bit, yet gcount() still gives its
            // bytes: 2.5 MiB goes out as 1, 1 and 0.5. Hence only bad() below means a read error.
            while (out_ && spill_.read(block.data(), static_cast<std::streamsize>(block.size())).gcount() > 0)
                out_.write(block.data(), spill_.gcount());
            if (spill_.bad())
                throw std::runtime_error("cannot read back " + EscapedName(spillFile_->path().string()));
            checkOutput();
        }
        write(pending_);
        written_ += pendingRows_;
    }
    pending_.clear();
    pendingRows_ = 0;
    // Reopening truncates the same temporary file, so the next source cannot inherit these rows.
    if (spilled_) {
        spill_.clear();
        spill_.close();
        spill_.open(spillFile_->path(), std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
        spilled_ = false;
    }
}

void RowsOutput::writeOpening() {
    opened_ = true;
    std::string opening;
    StringSink sink(opening);
    std::ostream stream(&sink);
    WriteTable(noRows_, format_, layout_, stream, TablePiece{0, true, false});
    write(opening);
}

void RowsOutput::finish() {
    if (failure_)
        return;
    if (!opened_)
        writeOpening();
    std::string closing;
    StringSink sink(closing);
    std::ostream stream(&sink);
    WriteTable(noRows_, format_, layout_, stream, TablePiece{written_, false, true});
    write(closing);
    // Buffered bytes may be refused only at the flush, so the output is checked once more.
    out_.flush();
    checkOutput();
}

void RowsOutput::write(const std::string& bytes) {
    // Cleared so that checkOutput() does not report an older, unrelated error.
    errno = 0;
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    checkOutput();
}

void RowsOutput::checkOutput() {
    if (out_ || failure_)
        return;
    failure_ = Error::of(Error::Kind::Write, errno != 0 ? std::strerror(errno) : "the stream refused the text");
    // No point reading on when nothing more can be written.
    control_.requestCancel();
}

} // namespace quintarel::cli
