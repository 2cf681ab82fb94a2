/*
 * Builds small tables in memory and compares the text made from them, byte by byte, with what a
 * copy or an export should hold. WriteOptions decides on header, row numbers, columns and rows;
 * CopiedText returns the clipboard's form and WriteTable sends the export's form to a stream.
 */
#include "query/ResultTable.h"
#include "results/TableWriters.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <vector>

namespace quintarel {
namespace {

// The cells are chosen to be awkward: an empty one at each end of a row, a tab and a line break.
// appendRow calls the function once per column, and the function adds to `text`.
ResultTable ThreeRows() {
    ResultTable table;
    table.setColumns({"A", "B"});
    const char* cells[][2] = {{"a1", "b1"}, {"", "b\t2"}, {"a\r\n3", ""}};
    for (auto& row : cells)
        table.appendRow([&](std::size_t column, std::string& text) {
            text += row[column];
            return true;
        });
    return table;
}

// Grid column 0 is the row's own number and the query's columns start at 1. `rows` without a value
// means every row.
struct TextCase {
    const char* label;
    bool headers;
    bool rowNumbers;
    std::vector<std::size_t> gridColumns;
    std::optional<std::vector<std::size_t>> rows;
    std::string expected;
};

TEST(CopiedTextTest, BuildsTheCopyAndExportText) {
    const ResultTable table = ThreeRows();
    // A tab follows each cell, the last one too, and CR LF ends each row; tabs and breaks inside
    // cells are not quoted. The position in front counts the table's rows, not those written: rows
    // 0 and 2 give 1 and 3. With no columns the header and the three rows still give four line
    // ends.
    const TextCase cases[] = {
        {"query columns only", false, false, {1, 2}, {}, "a1\tb1\t\r\n\tb\t2\t\r\na\r\n3\t\t\r\n"},
        {"header and row numbers with every column",
         true,
         true,
         {0, 1, 2},
         {},
         "Row\t\u2116\tA\tB\t\r\n1\t1\ta1\tb1\t\r\n2\t2\t\tb\t2\t\r\n3\t3\ta\r\n3\t\t\r\n"},
        {"row numbers without header", false, true, {2}, {}, "1\tb1\t\r\n2\tb\t2\t\r\n3\t\t\r\n"},
        {"header without row numbers", true, false, {1}, {}, "A\t\r\na1\t\r\n\t\r\na\r\n3\t\r\n"},
        {"selected rows keep their positions",
         false,
         true,
         {1},
         std::vector<std::size_t>{0, 2},
         "1\ta1\t\r\n3\ta\r\n3\t\r\n"},
        {"nothing ticked", true, false, {}, {}, "\r\n\r\n\r\n\r\n"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.label);
        WriteOptions options;
        options.header = c.headers;
        options.rowNumbers = c.rowNumbers;
        options.gridColumns = c.gridColumns;
        options.rows = c.rows;
        EXPECT_EQ(CopiedText(table, options), c.expected);
    }
}

TEST(CopiedTextTest, EmptyTableGivesOnlyTheHeader) {
    ResultTable table;
    table.setColumns({"A"});
    WriteOptions options = EveryQueryColumn(table);
    // The header is off unless asked for, so a table without rows gives no text at all.
    EXPECT_EQ(CopiedText(table, options), "");
    options.header = true;
    EXPECT_EQ(CopiedText(table, options), "A\t\r\n");
}

// The clipboard takes a cell's line breaks as they are; the export's text file has CR LF throughout.
TEST(CopiedTextTest, LineBreaksInCellsStayInTheCopyAndBecomeCrLfInTheExport) {
    ResultTable table;
    table.setColumns({"A"});
    for (const char* cell : {"one\ntwo", "x\ry", "z\r\n"})
        table.appendRow([&](std::size_t, std::string& text) {
            text += cell;
            return true;
        });
    EXPECT_EQ(CopiedText(table, EveryQueryColumn(table)), "one\ntwo\t\r\nx\ry\t\r\nz\r\n\t\r\n");
    std::ostringstream exported;
    // A lone LF or CR becomes CR LF, while the pair in "z\r\n" stays a single break.
    WriteTable(table, TableFormat::Text, EveryQueryColumn(table), exported);
    EXPECT_EQ(exported.str(), "one\r\ntwo\t\r\nx\r\ny\t\r\nz\r\n\t\r\n");
}

} // namespace
} // namespace quintarel
