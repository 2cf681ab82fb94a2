#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

// The rows of a query run: column names, each row's number and one text cell per column.
// Cells are kept as UTF-8 in one block per column with an end offset per cell, so millions of
// cells cost their text and four bytes each rather than a heap string each. Rows are shown in a
// display order over that storage, so sorting and removing rows never move cell text.
class ResultTable {
public:
    // No columns and no rows.
    void clear();
    // Sets the columns and drops every row.
    void setColumns(std::vector<std::string> names);

    std::size_t columnCount() const { return columns_.size(); }
    // Rows in display order; every `row` below counts in that order.
    std::size_t rowCount() const { return order_.size(); }
    const std::string& columnName(std::size_t column) const { return columns_[column].name; }
    std::vector<std::string> columnNames() const;

    // The cell text; row < rowCount(), column < columnCount().
    std::string_view cell(std::size_t row, std::size_t column) const { return stored(order_[row], column); }
    // The "№" of the row: its running number from the run, or its place after duplicates were removed.
    std::uint32_t rowNumber(std::size_t row) const { return numbers_[order_[row]]; }
    std::string rowNumberText(std::size_t row) const { return std::to_string(rowNumber(row)); }

    // Rows as stored, whatever the display order: sorting and removing rows never change a stored
    // row's index or cells, so what is worked out per stored row stays true for the table's copies.
    std::size_t storedRowCount() const { return numbers_.size(); }
    // The stored row shown at display row `row`.
    std::uint32_t storedRow(std::size_t row) const { return order_[row]; }
    std::string_view storedCell(std::uint32_t index, std::size_t column) const { return stored(index, column); }

    // Appends a row numbered rowCount() + 1 at the end of the display order. `fill(column, text)`
    // appends the bytes of each cell to `text`, column by column, and returns false to stop; cells
    // it did not reach stay empty. Returns whether every cell was filled. Throws std::length_error
    // when a column's text would pass its limit.
    template <typename Fill> bool appendRow(Fill&& fill) {
        const auto stored = static_cast<std::uint32_t>(numbers_.size());
        numbers_.push_back(static_cast<std::uint32_t>(order_.size() + 1));
        order_.push_back(stored);
        bool complete = true;
        for (std::size_t column = 0; column < columns_.size(); ++column) {
            Column& block = columns_[column];
            if (complete)
                complete = fill(column, block.text);
            block.ends.push_back(checkedEnd(block));
        }
        return complete;
    }

    // Appends the rows of a table with the same columns, numbered on from this table's last row.
    // Throws std::length_error, leaving this table as it was, when a column's text would pass its limit.
    void appendTable(ResultTable&& rows);

    // The most text one column may hold: 4 GiB, as cells are found by 32-bit offsets; less for tests.
    static constexpr std::uint64_t kMaxColumnText = 0xFFFFFFFFu;
    void setTextLimit(std::uint64_t bytes) { textLimit_ = std::min(bytes, kMaxColumnText); }

    // Gives back the room kept for rows that never came; call when the table is complete.
    void compact();

    // Sorts the display order by a grid column (0: "№", numerically; c >= 1: cell c - 1 in the
    // program's text order), ascending or descending. Rows that compare equal keep their order.
    // `marks`, one flag per row in display order (such as the selection), move with their rows.
    void sortByGridColumn(std::size_t gridColumn, bool ascending, std::vector<bool>* marks = nullptr);
    // Sorts by all cells in column order, drops each row equal to the one before it (without regard
    // to ASCII case) and numbers the rows left 1..n in that order. `marks` move with their rows; a
    // row that stays is marked when it or a row dropped as its duplicate was.
    void removeDuplicates(std::vector<bool>* marks = nullptr);
    // Drops, among the display rows `among` (ascending), each row equal to an earlier one of them
    // (without regard to ASCII case); every other row keeps its place and number. `marks` move with
    // their rows; a row that stays is marked when it or a row dropped as its duplicate was.
    void removeDuplicatesAmong(const std::vector<std::size_t>& among, std::vector<bool>* marks = nullptr);

    // Bytes of cell text, and bytes the table holds in all (text, offsets, numbers, order).
    std::size_t textBytes() const;
    std::size_t memoryBytes() const;

private:
    struct Column {
        std::string name;
        std::string text;
        std::vector<std::uint32_t> ends;
    };
    std::uint32_t checkedEnd(const Column& block) const;
    std::string_view stored(std::uint32_t index, std::size_t column) const {
        const Column& block = columns_[column];
        const std::uint32_t begin = index == 0 ? 0 : block.ends[index - 1];
        return std::string_view(block.text).substr(begin, block.ends[index] - begin);
    }
    // A column's text with 'a'..'z' folded, so that comparing folded cells is plain byte order.
    std::string foldedText(std::size_t column) const;
    std::string_view storedIn(const std::string& text, std::uint32_t index, std::size_t column) const;
    // Stored rows (given in display order) sorted by all folded cells, equal rows in the given order;
    // each with whether it equals the one before it.
    struct CellOrder {
        std::vector<std::uint32_t> rows;
        std::vector<bool> sameAsPrevious;
    };
    CellOrder orderByCells(const std::vector<std::uint32_t>& rows) const;
    // Marks per display row turned into marks per stored row (all false without marks), and back.
    std::vector<bool> marksByStoredRow(const std::vector<bool>* marks) const;
    void marksInDisplayOrder(const std::vector<bool>& byStoredRow, std::vector<bool>* marks) const;

    std::vector<Column> columns_;
    std::uint64_t textLimit_ = kMaxColumnText;
    std::vector<std::uint32_t> numbers_; // per stored row
    std::vector<std::uint32_t> order_;   // display order: indexes of stored rows
};

} // namespace quintarel
