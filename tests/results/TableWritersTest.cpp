/*
 * Builds small tables in memory, writes them in each format and compares the result byte for byte,
 * parses it back, or looks at the saved file. TableOf makes the table, EveryQueryColumn gives the
 * plain options a test then adjusts, and Written collects the output in a string. The tests pin
 * down what a reader of each format depends on: quoting, escaping, line ends, unique keys, and
 * what becomes of text that the format cannot hold.
 */
#include "results/TableWriters.h"

#include "TestFiles.h"
#include "xml/XmlDocument.h"
#include "results/PlainDecimal.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quintarel {
namespace {

// Each row needs at least as many cells as there are names, since the callback indexes the row by
// the column it is asked for.
ResultTable TableOf(std::vector<std::string> names, const std::vector<std::vector<std::string>>& rows) {
    ResultTable table;
    table.setColumns(std::move(names));
    for (const auto& row : rows)
        table.appendRow([&](std::size_t column, std::string& text) {
            // The cell text is appended to the buffer handed in, not returned.
            text += row[column];
            return true;
        });
    return table;
}

std::string Written(const ResultTable& table, TableFormat format, const WriteOptions& options) {
    std::ostringstream out;
    WriteTable(table, format, options, out);
    return out.str();
}

TEST(TableWritersTest, CsvQuotesOnlyWhatRfc4180Needs) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},           {"", ""},
        {"a,b", "\"a,b\""},           {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"cr\rhere", "\"cr\rhere\""}, {"lf\nhere", "\"lf\nhere\""},
        {"tab\there", "tab\there"},   {"007", "007"},
        {" padded ", " padded "},
    };
    for (const auto& [cell, field] : cases) {
        SCOPED_TRACE(cell);
        const ResultTable table = TableOf({"C"}, {{cell}});
        // EveryQueryColumn leaves the header and the row numbers off, so the output is the one
        // field and the CR LF that ends a CSV record.
        EXPECT_EQ(Written(table, TableFormat::Csv, EveryQueryColumn(table)), field + "\r\n");
    }
}

TEST(TableWritersTest, CsvHeaderRowNumbersAndByteOrderMark) {
    const ResultTable table = TableOf({"Name, full", "N"}, {{"a", "1"}, {"b", "2"}});
    WriteOptions options = EveryQueryColumn(table);
    options.header = true;
    options.rowNumbers = true;
    options.byteOrderMark = true;
    EXPECT_EQ(Written(table, TableFormat::Csv, options), "\xEF\xBB\xBFRow,\"Name, full\",N\r\n1,a,1\r\n2,b,2\r\n");
    // The mark is CSV's alone.
    EXPECT_EQ(Written(table, TableFormat::Tsv, options), "Row\tName, full\tN\n1\ta\t1\n2\tb\t2\n");
}

// The rows and columns asked for, in every format; the text format is the copy text where no cell
// holds a line break.
TEST(TableWritersTest, WritesOnlyTheChosenRowsAndColumns) {
    ResultTable table = TableOf({"A", "B"}, {{"a1", "b1"}, {"a2", "b2"}, {"a3", "b3"}});
    // Grid column 0 is the "№" column, so the query's columns start at 1 and {0, 2} below means
    // "№" and B. The chosen rows are places in the display order: 0 and 2 are a3 and a1. "Row"
    // gives that place counted from 1, hence 1 and 3, while "№" stays with its record, hence 3 and
    // 1.
    table.sortByGridColumn(1, false); // display order a3, a2, a1; "№" 3, 2, 1
    WriteOptions options;
    options.header = true;
    options.rowNumbers = true;
    options.gridColumns = {0, 2};
    options.rows = std::vector<std::size_t>{0, 2};
    EXPECT_EQ(Written(table, TableFormat::Csv, options), "Row,\u2116,B\r\n1,3,b3\r\n3,1,b1\r\n");
    EXPECT_EQ(Written(table, TableFormat::JsonLines, options),
              "{\"Row\":1,\"\u2116\":3,\"B\":\"b3\"}\n{\"Row\":3,\"\u2116\":1,\"B\":\"b1\"}\n");

    EXPECT_EQ(Written(table, TableFormat::Text, options), "Row\t\u2116\tB\t\r\n1\t3\tb3\t\r\n3\t1\tb1\t\r\n");
    EXPECT_EQ(CopiedText(table, options), Written(table, TableFormat::Text, options));
}

TEST(TableWritersTest, JsonLinesEscapesEveryStringValidly) {
    // A text with a zero byte is given its length, or the string would end there. Bytes that are
    // not UTF-8 are replaced one by one: FF, C0 and AF give three U+FFFD, and the cut-off sequence
    // E2 82 gives two. The literal is split before "end" because the hex escape would take in the
    // "e".
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
        {"\r\n\t", "\"\\r\\n\\t\""},
        {std::string("nul\0x\x01\x1f", 7), "\"nul\\u0000x\\u0001\\u001f\""},
        {"\u00e9\u4e2d\U0001F600", "\"\u00e9\u4e2d\U0001F600\""},
        {"bad\xff\xc0\xaf"
         "end\xe2\x82",
         "\"bad\uFFFD\uFFFD\uFFFDend\uFFFD\uFFFD\""},
        {"12", "\"12\""},
    };
    for (const auto& [cell, value] : cases) {
        SCOPED_TRACE(cell);
        const ResultTable table = TableOf({"K\"ey"}, {{cell}});
        EXPECT_EQ(Written(table, TableFormat::JsonLines, EveryQueryColumn(table)), "{\"K\\\"ey\":" + value + "}\n");
    }
}

// A reader keeps one field of a repeated key: a name that repeats an earlier key gets a number.
TEST(TableWritersTest, JsonLinesKeysOfAnObjectAreUnique) {
    // With row numbers on, "Row" is already taken, so the query's own column becomes "Row 2". The
    // second A becomes "A 2", which pushes the real "A 2" on to "A 2 2". The two bad names differ
    // only in their last byte and are alike once it is replaced, so keys must be compared after
    // the replacement.
    const ResultTable table =
        TableOf({"Row", "A", "A", "A 2", "bad\xff", "bad\xfe"}, {{"r", "a1", "a2", "a3", "b1", "b2"}});
    WriteOptions options = EveryQueryColumn(table);
    options.rowNumbers = true;
    EXPECT_EQ(Written(table, TableFormat::JsonLines, options),
              "{\"Row\":1,\"Row 2\":\"r\",\"A\":\"a1\",\"A 2\":\"a2\",\"A 2 2\":\"a3\","
              "\"bad\uFFFD\":\"b1\",\"bad\uFFFD 2\":\"b2\"}\n");
}

TEST(TableWritersTest, XmlParsesBackToTheSameNamesAndTexts) {
    // A parser turns a raw CR into a line feed, and a raw tab in an attribute into a space. The CR
    // in a cell and the tab in a column name therefore come back only if they were written as
    // character references.
    const std::vector<std::string> names = {"Name", "a\"b <&>\tc", "\u2116 again"};
    const std::vector<std::vector<std::string>> rows = {
        {"Tea & <cakes>", "cr\r\nlf\rtab\t\"q\" 'a' ]]>", ""},
        {"  spaced  ", "\u00e9\U0001F600", std::string("ctl\x01nul\0!", 9)},
        {"bad\xff", "x\xed\xa0\x80y", "\xef\xbf\xbe"},
    };
    // What XML cannot hold comes back as U+FFFD; everything else as it was.
    const std::vector<std::vector<std::string>> expected = {
        rows[0], rows[1], {"bad\uFFFD", "x\uFFFD\uFFFD\uFFFDy", "\uFFFD"}};
    // The two control characters of cell (1,2) come back replaced, while expected takes rows[1]
    // over as it was written; the loop compares that cell with this text instead.
    const std::string ctl = "ctl\uFFFDnul\uFFFD!";
    const ResultTable table = TableOf(names, rows);

    xml::Document document;
    ASSERT_TRUE(document.parseText(Written(table, TableFormat::Xml, EveryQueryColumn(table))));
    const xml::Node root = document.root();
    ASSERT_EQ(root.name(), "table");
    std::size_t r = 0;
    for (const xml::Node& row : root.children()) {
        // White space between the tags also arrives as child nodes and must not be counted as a
        // row or a cell.
        if (row.kind() != xml::NodeKind::Element)
            continue;
        ASSERT_LT(r, rows.size());
        EXPECT_EQ(row.name(), "row");
        std::size_t c = 0;
        for (const xml::Node& cell : row.children()) {
            if (cell.kind() != xml::NodeKind::Element)
                continue;
            ASSERT_LT(c, names.size());
            EXPECT_EQ(cell.name(), "cell");
            EXPECT_EQ(cell.attribute("column").text(), names[c]);
            EXPECT_EQ(cell.text(), r == 1 && c == 2 ? ctl : expected[r][c]) << r << "," << c;
            ++c;
        }
        // The bound checks above catch too many cells or rows; this count and the one after the
        // loop catch too few.
        EXPECT_EQ(c, names.size());
        ++r;
    }
    EXPECT_EQ(r, rows.size());
}

TEST(TableWritersTest, OnlyPlainDecimalsBecomeNumbers) {
    // Fifteen digits are accepted and sixteen refused, as a double keeps any 15 significant
    // decimal digits. Leading zeros of a fraction do not count: 0.000000000000001 has one
    // significant digit. Forms that a number would not give back as written, such as 007, 5. or
    // -0, stay text.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12", 12.0},
        {"-3.5", -3.5},
        {"0", 0.0},
        {"0.25", 0.25},
        {"123456789012345", 123456789012345.0},
        {"0.000000000000001", 1e-15},
        {"007", std::nullopt},
        {"1e5", std::nullopt},
        {"+1", std::nullopt},
        {".5", std::nullopt},
        {"5.", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1,5", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"-0", std::nullopt},
        {"-0.00", std::nullopt},
        {"1234567890123456", std::nullopt},
        {"0x1F", std::nullopt},
        {"NaN", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(PlainDecimal(text), value) << text;
}

TEST(TableWritersTest, SavesEachFormatToAFile) {
    test::TempDir folder;
    const ResultTable table = TableOf({"A"}, {{"1"}});
    ASSERT_TRUE(SaveTable(folder.path() / "t.csv", table, TableFormat::Csv, EveryQueryColumn(table)));
    EXPECT_EQ(test::ReadFile(folder.path() / "t.csv"), "1\r\n");
    ASSERT_TRUE(SaveTable(folder.path() / "t.xlsx", table, TableFormat::Xlsx, EveryQueryColumn(table)));
    // An xlsx file is a ZIP package, and these four bytes open its first entry.
    EXPECT_TRUE(test::ReadFile(folder.path() / "t.xlsx").starts_with("PK\x03\x04"));
    // The folder "no" does not exist: saving reports failure and does not create it.
    EXPECT_FALSE(SaveTable(folder.path() / "no" / "t.xlsx", table, TableFormat::Xlsx, EveryQueryColumn(table)));
}

} // namespace
} // namespace quintarel
