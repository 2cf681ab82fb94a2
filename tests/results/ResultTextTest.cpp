/*
 * Checks the text that BuildText() writes for a result table, byte by byte. One fixed table is
 * rendered through a string stream under varying TextOptions, and the whole output is compared.
 * The expected strings fix the format: a tab after every field, also the last, CR LF after every
 * line, and cell contents passed through unquoted.
 */
#include "results/ResultText.h"
#include "query/ResultTable.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quintarel {
namespace {

ResultTable ThreeRows() {
    ResultTable table;
    table.setColumns({"A", "B"});
    // An empty cell, a tab and a CR LF inside cells: none is escaped, so "b\t2" reads as two
    // fields in the output.
    const char* cells[][2] = {{"a1", "b1"}, {"", "b\t2"}, {"a\r\n3", ""}};
    for (auto& row : cells)
        table.appendRow([&](std::size_t column, std::string& text) {
            text += row[column];
            return true;
        });
    return table;
}

std::string Build(const ResultTable& table, const TextOptions& options) {
    std::ostringstream out;
    BuildText(table, options, out);
    return out.str();
}

struct TextCase {
    const char* label;
    bool headers;
    bool rowNumbers;
    // The first flag is the "№" column, the query columns follow: {false, true, false} gives A
    // alone.
    std::vector<bool> ticked;
    // One flag per table row; left empty, every row is written.
    std::vector<bool> selected;
    std::string expected;
};

TEST(ResultTextTest, BuildsTheCopyAndExportText) {
    const ResultTable table = ThreeRows();
    const TextCase cases[] = {
        {"query columns only", false, false, {false, true, true}, {}, "a1\tb1\t\r\n\tb\t2\t\r\na\r\n3\t\t\r\n"},
        {"header and row numbers with every column",
         true,
         true,
         {true, true, true},
         {},
         "Row\t\u2116\tA\tB\t\r\n1\t1\ta1\tb1\t\r\n2\t2\t\tb\t2\t\r\n3\t3\ta\r\n3\t\t\r\n"},
        {"row numbers without header", false, true, {false, false, true}, {}, "1\tb1\t\r\n2\tb\t2\t\r\n3\t\t\r\n"},
        {"header without row numbers", true, false, {false, true, false}, {}, "A\t\r\na1\t\r\n\t\r\na\r\n3\t\r\n"},
        {"selected rows keep their positions",
         false,
         true,
         {false, true, false},
         {true, false, true},
         "1\ta1\t\r\n3\ta\r\n3\t\r\n"},
        {"nothing ticked", true, false, {false, false, false}, {}, "\r\n\r\n\r\n\r\n"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.label);
        TextOptions options{c.headers, c.rowNumbers, c.ticked, c.selected};
        EXPECT_EQ(Build(table, options), c.expected);
    }
}

TEST(ResultTextTest, EmptyTableGivesOnlyTheHeader) {
    ResultTable table;
    table.setColumns({"A"});
    TextOptions options = AllQueryColumns(table);
    EXPECT_EQ(Build(table, options), "");
    options.includeHeaders = true;
    EXPECT_EQ(Build(table, options), "A\t\r\n");
}

} // namespace
} // namespace quintarel
