#pragma once

// Internal to the table writers: one writer per format over the fields an export chose.

#include "results/ExportedFields.h"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace quintarel::writers {

// Gathers bytes and hands them to the stream in large pieces, so a million rows stay quick.
class BufferedOutput {
public:
    explicit BufferedOutput(std::ostream& out) : out_(out) { buffer_.reserve(kFlushAt + 4096); }
    ~BufferedOutput() { flush(); }
    BufferedOutput(const BufferedOutput&) = delete;
    BufferedOutput& operator=(const BufferedOutput&) = delete;

    std::string& text() { return buffer_; }
    // Passes the bytes on once enough have gathered; call after each row.
    void rowDone() {
        if (buffer_.size() >= kFlushAt)
            flush();
    }
    void flush();

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    std::ostream& out_;
    std::string buffer_;
};

// For libraries that write only to a named file: `make` writes the file at the path it is given, a
// temporary file of our own, whose bytes then go to `out`. Throws std::runtime_error naming `what`
// when the temporary file cannot be made or read back; what `make` throws passes through.
void WriteThroughFile(std::string_view what, const std::function<void(const std::string& path)>& make,
                      std::ostream& out);

// The program's copy text: TAB after every field, CR LF after every line, the cells' text as it is.
void WriteText(const ExportedFields& fields, std::ostream& out);
void WriteTsv(const ExportedFields& fields, std::ostream& out);
void WriteCsv(const ExportedFields& fields, bool byteOrderMark, std::ostream& out);
void WriteXml(const ExportedFields& fields, const TablePiece& piece, std::ostream& out);
void WriteJsonLines(const ExportedFields& fields, std::ostream& out);
// Throws std::runtime_error when the workbook cannot be made.
void WriteXlsx(const ExportedFields& fields, std::ostream& out);
// One table named `table`, a column for each field; throws std::runtime_error when the database
// cannot be made.
void WriteSqlite(const ExportedFields& fields, std::string_view table, std::ostream& out);

} // namespace quintarel::writers
