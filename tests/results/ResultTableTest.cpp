/*
 * Checks how a ResultTable sorts, drops duplicates and carries marks along, and that text written
 * from it follows the order shown. TableOf fills a table and Shown turns it into strings that pair
 * each row's number with its cells, so one comparison covers both order and numbering. Sorting
 * leaves the numbers with their rows, removeDuplicates numbers them anew, and
 * removeDuplicatesAmong keeps them.
 */
#include "query/ResultTable.h"
#include "TestFiles.h"
#include "common/LineBreaks.h"
#include "results/TableWriters.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quintarel {
namespace {

// The first row decides how many columns there are, so no row may be shorter. Without rows there
// is still one column, C1.
ResultTable TableOf(const std::vector<std::vector<std::string>>& rows) {
    ResultTable table;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < (rows.empty() ? 1 : rows[0].size()); ++i)
        names.push_back("C" + std::to_string(i + 1));
    table.setColumns(names);
    for (const auto& row : rows)
        table.appendRow([&](std::size_t column, std::string& text) {
            text += row[column];
            return true;
        });
    return table;
}

// Each row as "№:cell,cell".
std::vector<std::string> Shown(const ResultTable& table) {
    std::vector<std::string> rows;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        std::string line = table.rowNumberText(row) + ":";
        for (std::size_t column = 0; column < table.columnCount(); ++column)
            line += (column > 0 ? "," : "") + std::string(table.cell(row, column));
        rows.push_back(line);
    }
    return rows;
}

TEST(ResultTableTest, SortsByTextOrderOrByNumber) {
    // As text "100" comes before "20", and the empty cell before both. "A" and "a" count as equal
    // and stay in their first order. The two Cyrillic letters are not folded together, and their
    // lead byte D0 sorts above ASCII only when bytes compare as unsigned.
    ResultTable table = TableOf({{"b"}, {"A"}, {"a"}, {"B"}, {"100"}, {"20"}, {"\xD0\x96"}, {"\xD0\xB6"}, {""}});
    table.sortByGridColumn(1, true);
    EXPECT_EQ(Shown(table), (std::vector<std::string>{"9:", "5:100", "6:20", "2:A", "3:a", "1:b", "4:B", "7:\xD0\x96",
                                                      "8:\xD0\xB6"}));
    table.sortByGridColumn(1, false);
    EXPECT_EQ(Shown(table).front(), "8:\xD0\xB6");
    EXPECT_EQ(Shown(table).back(), "9:");
    // Grid column 0 sorts by the number each row carries, so sorting it upwards brings back the
    // order in which the rows were added.
    table.sortByGridColumn(0, false);
    EXPECT_EQ(Shown(table).front(), "9:");
    table.sortByGridColumn(0, true);
    EXPECT_EQ(Shown(table), (std::vector<std::string>{"1:b", "2:A", "3:a", "4:B", "5:100", "6:20", "7:\xD0\x96",
                                                      "8:\xD0\xB6", "9:"}));
}

TEST(ResultTableTest, RemovesDuplicatesAndRenumbers) {
    // A row is a duplicate only if every cell matches: "ABC,X" repeats "Abc,x", but "abc,y"
    // differs in its second cell. The rows left are sorted from the first column on and numbered
    // from 1.
    ResultTable table = TableOf(
        {{"Abc", "x"}, {"b", "1"}, {"ABC", "X"}, {"\xD0\x96", "1"}, {"\xD0\xB6", "1"}, {"abc", "y"}, {"b", "1"}});
    table.removeDuplicates();
    EXPECT_EQ(Shown(table), (std::vector<std::string>{"1:Abc,x", "2:abc,y", "3:b,1", "4:\xD0\x96,1", "5:\xD0\xB6,1"}));

    ResultTable distinct = TableOf({{"c"}, {"a"}, {"b"}});
    distinct.removeDuplicates(); // no duplicates: still sorted and renumbered
    EXPECT_EQ(Shown(distinct), (std::vector<std::string>{"1:a", "2:b", "3:c"}));

    ResultTable empty = TableOf({});
    empty.removeDuplicates();
    EXPECT_EQ(empty.rowCount(), 0u);
}

TEST(ResultTableTest, FoldsEveryAsciiLetterAndComparesBytesUnsigned) {
    // Unfolded, "Y" would come before every small letter; folded, it falls between "b" and "zeta".
    // The z covers the last letter of the range.
    ResultTable sorted = TableOf({{"b"}, {"a\xD0\x96"}, {"zeta"}, {"ZETA"}, {"Y"}});
    sorted.sortByGridColumn(1, true);
    EXPECT_EQ(Shown(sorted), (std::vector<std::string>{"2:a\xD0\x96", "1:b", "5:Y", "3:zeta", "4:ZETA"}));

    ResultTable distinct = TableOf({{"b"}, {"a\xD0\x96"}, {"zeta"}, {"ZETA"}});
    distinct.removeDuplicates();
    EXPECT_EQ(Shown(distinct), (std::vector<std::string>{"1:a\xD0\x96", "2:b", "3:zeta"}));
}

// Enough equal rows that an unstable sort would mix them up.
TEST(ResultTableTest, EqualRowsKeepTheirOrder) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> as;
    std::vector<std::string> bs;
    for (int i = 0; i < 40; ++i) {
        // Every third row is a "b" and the others an "a", while odd and even rows differ in case:
        // the first rows are 1:b, 2:A, 3:a, 4:B.
        const bool b = i % 3 == 0;
        std::string cell = i % 2 == 0 ? (b ? "b" : "a") : (b ? "B" : "A");
        (b ? bs : as).push_back(std::to_string(i + 1) + ":" + cell);
        rows.push_back({std::move(cell)});
    }
    ResultTable table = TableOf(rows);
    table.sortByGridColumn(1, true);
    std::vector<std::string> ascending = as;
    ascending.insert(ascending.end(), bs.begin(), bs.end());
    EXPECT_EQ(Shown(table), ascending);
    table.sortByGridColumn(1, false);
    // Sorting downwards swaps the two groups but keeps the order within each, so it is not the
    // ascending list reversed.
    std::vector<std::string> descending = bs;
    descending.insert(descending.end(), as.begin(), as.end());
    EXPECT_EQ(Shown(table), descending);

    // Of rows equal without regard to case, the first in display order is the one kept.
    const std::string word = "abcde";
    std::vector<std::vector<std::string>> variants;
    for (unsigned spelling = 1; spelling <= 20; ++spelling) {
        // 13 and 32 share no factor, so the twenty results differ. Each bit makes one letter a
        // capital: spelling 1 gives 13, binary 01101, which sets letters 0, 2 and 3 and makes
        // "AbCDe".
        const unsigned capitals = spelling * 13 % 32; // a different set of capital letters each time
        std::string variant = word;
        for (std::size_t at = 0; at < variant.size(); ++at)
            if ((capitals >> at) & 1u)
                variant[at] = static_cast<char>(variant[at] - 'a' + 'A');
        variants.push_back({variant});
    }
    ResultTable duplicates = TableOf(variants);
    duplicates.removeDuplicates();
    EXPECT_EQ(Shown(duplicates), (std::vector<std::string>{"1:" + variants[0][0]}));
}

TEST(ResultTableTest, MarksMoveWithTheirRows) {
    ResultTable table = TableOf({{"c"}, {"a"}, {"C"}, {"b"}, {"a"}});
    // One flag per row in display order, so a sort that is given the marks must move them in step
    // with the rows.
    std::vector<bool> marks{true, false, false, true, false}; // "1:c" and "4:b"
    table.sortByGridColumn(1, true, &marks);
    EXPECT_EQ(Shown(table), (std::vector<std::string>{"2:a", "5:a", "4:b", "1:c", "3:C"}));
    EXPECT_EQ(marks, (std::vector<bool>{false, false, true, true, false}));
    table.sortByGridColumn(0, false, &marks);
    EXPECT_EQ(marks, (std::vector<bool>{false, true, false, false, true}));

    // Shown now: "5:a", "4:b", "3:C", "2:a", "1:c". The marked "2:a" and "1:c" are dropped as
    // duplicates of "5:a" and "3:C", which stay and take their marks.
    marks = {false, false, false, true, true};
    table.removeDuplicates(&marks);
    EXPECT_EQ(Shown(table), (std::vector<std::string>{"1:a", "2:b", "3:C"}));
    EXPECT_EQ(marks, (std::vector<bool>{true, false, true}));
    // A second pass finds no duplicates and the rows are already in order, so the mark has to stay
    // where it is.
    marks = {false, true, false};
    table.removeDuplicates(&marks);
    EXPECT_EQ(marks, (std::vector<bool>{false, true, false}));
}

TEST(ResultTableTest, RemovesDuplicatesAmongSomeRowsOnly) {
    ResultTable table = TableOf({{"b"}, {"a"}, {"B"}, {"a"}, {"A"}, {"b"}});
    // Among rows 1, 3, 4 and 5 ("b", "B", "a", "A"): "B" and "A" repeat an earlier one of them. The
    // first "a" and the last "b" are not among them and stay though they repeat others.
    std::vector<bool> marks{false, false, false, false, true, false};
    // The list holds positions counted from 0, hence 0, 2, 3 and 4. Unlike removeDuplicates, this
    // neither sorts nor renumbers: the rows left keep 1, 2, 4 and 6.
    table.removeDuplicatesAmong({0, 2, 3, 4}, &marks);
    EXPECT_EQ(Shown(table), (std::vector<std::string>{"1:b", "2:a", "4:a", "6:b"}));
    EXPECT_EQ(marks, (std::vector<bool>{false, false, true, false})); // "A"'s mark went to the "a" kept
    // An empty list means that no rows are compared, not that all are.
    table.removeDuplicatesAmong({}, &marks);
    EXPECT_EQ(table.rowCount(), 4u);
}

TEST(ResultTableTest, TextFollowsTheDisplayOrder) {
    ResultTable table = TableOf({{"e"}, {"d"}, {"c"}, {"b"}, {"a"}});
    table.sortByGridColumn(1, true); // the row numbered 5 comes first
    WriteOptions options;
    // Two numbers come out side by side: the position in the text, and grid column 0 with the
    // row's own number. The first line is therefore 1, 5, a.
    options.rowNumbers = true;
    options.gridColumns = {0, 1};
    EXPECT_EQ(CopiedText(table, options), "1\t5\ta\t\r\n2\t4\tb\t\r\n3\t3\tc\t\r\n4\t2\td\t\r\n5\t1\te\t\r\n");
    EXPECT_LT(table.memoryBytes(), 200u);
    // Five cells of one byte each; the limit on memory above keeps the cost of bookkeeping small
    // for so short a table.
    EXPECT_EQ(table.textBytes(), 5u);
}

TEST(ResultTableTest, SavedTextHasCrLfLineBreaksEverywhere) {
    std::ostringstream out;
    // Writes through to the string stream's buffer, turning each line break into CR LF on the way.
    CrLfStreamBuffer filter(out.rdbuf());
    std::ostream text(&filter);
    text << "a\nb\r\nc\rd";
    // A CR and an LF that arrive in separate writes must still make one break, so the filter has
    // to remember the last character. The "\n\r" after them is two breaks, which gives three CR LF
    // pairs after the "d".
    text.put('\r');
    text.put('\n');
    text << "\n\r";
    text.flush();
    EXPECT_EQ(out.str(), "a\r\nb\r\nc\r\nd\r\n\r\n\r\n");

    test::TempDir folder;
    // Covers a lone LF, a ready CR LF pair and a lone CR inside cells, this time by way of a real
    // file.
    ResultTable table = TableOf({{"one\ntwo", "\xD0\x96"}, {"x\r\ny", ""}, {"e\rf\ng", ""}});
    const auto path = folder.path() / "out.txt";
    ASSERT_TRUE(SaveTable(path, table, TableFormat::Text, EveryQueryColumn(table)));
    EXPECT_EQ(test::ReadFile(path), "one\r\ntwo\t\xD0\x96\t\r\nx\r\ny\t\t\r\ne\r\nf\r\ng\t\t\r\n");
    // The save reports failure when the target's folder does not exist.
    EXPECT_FALSE(SaveTable(folder.path() / "missing" / "out.txt", table, TableFormat::Text, EveryQueryColumn(table)));
}

} // namespace
} // namespace quintarel
