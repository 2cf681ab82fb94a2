#pragma once

#include "common/Expected.h"
#include "query/ResultTable.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

// The caption of the row number column that leads the result grid.
inline constexpr std::string_view kRowNumberCaption = "\u2116";

// The formats a result table is written in; the export dialog and the command line share them.
enum class TableFormat {
    Text,      // the program's export text: TAB after every field, CR LF after every line and line break
    Tsv,       // TAB between fields, LF line ends; TAB, CR, LF and backslash escaped as \t \r \n \\ .
    Csv,       // RFC 4180: quoted where needed, CR LF line ends
    Xml,       // <table><row><cell column="NAME">text</cell>...</row>...</table>
    JsonLines, // one object a line: {"NAME":"text",...}
    Xlsx,      // an Excel workbook
    Sqlite,    // a SQLite database of one table
};

// Whether the format's file is made whole by a library, never written in pieces: xlsx and SQLite.
constexpr bool IsWrittenWhole(TableFormat format) {
    return format == TableFormat::Xlsx || format == TableFormat::Sqlite;
}

// What of the table is written.
struct WriteOptions {
    bool header = false;        // a first line of column names (Text, TSV, CSV, xlsx; XML and JSON always name them)
    bool rowNumbers = false;    // a leading "Row" field: the row's 1-based place in the table's display order
    bool byteOrderMark = false; // CSV only: the UTF-8 byte-order mark first, for spreadsheet programs
    // Grid columns, ascending: 0 is the "№" column, c >= 1 the table's column c - 1.
    std::vector<std::size_t> gridColumns;
    // Rows in display order, ascending, each < rowCount(); none: every row.
    std::optional<std::vector<std::size_t>> rows;
    std::string sqlTable = "rows"; // SQLite only: the table's name
};

// Which part of a table written in pieces this is, so that the pieces together are the bytes of the
// whole: the rows written before it, which its row numbers go on from, and whether it opens the
// output (byte-order mark, header, XML's opening) and closes it (XML's end).
struct TablePiece {
    std::size_t rowsBefore = 0;
    bool opens = true;
    bool closes = true;
};

// Every query column (not "№") and every row; no header, row numbers or byte-order mark.
WriteOptions EveryQueryColumn(const ResultTable& table);

// Writes the chosen rows and columns in the format to `out`, as the whole table or as the given piece
// of it. A stream that refuses the bytes is left failed. Xlsx and SQLite are written whole only, and
// throw std::runtime_error when the file cannot be made (no temporary file, a table wider than a
// worksheet).
void WriteTable(const ResultTable& table, TableFormat format, const WriteOptions& options, std::ostream& out,
                const TablePiece& piece = {});

// The text copied to the clipboard: the Text format's fields and lines with the cells' text as it is
// (a line break inside a cell stays as it was). Built in one string without growing it again and again.
std::string CopiedText(const ResultTable& table, const WriteOptions& options);

// The same written to a file with WriteFileAtomically; the error says why not.
Status SaveTable(const std::filesystem::path& path, const ResultTable& table, TableFormat format,
                 const WriteOptions& options);

} // namespace quintarel
