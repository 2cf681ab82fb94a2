#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

// The rows of a query run: column names, each row's running number and one text cell per column.
// Cells are kept as UTF-8 in one block per column with an end offset per cell, so millions of
// cells cost their text and four bytes each rather than a heap string each.
class ResultTable {
public:
    // No columns and no rows.
    void clear();
    // Sets the columns and drops every row.
    void setColumns(std::vector<std::string> names);

    std::size_t columnCount() const { return columns_.size(); }
    std::size_t rowCount() const { return numbers_.size(); }
    const std::string& columnName(std::size_t column) const { return columns_[column].name; }
    std::vector<std::string> columnNames() const;

    // The cell text; row < rowCount(), column < columnCount().
    std::string_view cell(std::size_t row, std::size_t column) const {
        const Column& block = columns_[column];
        const std::uint32_t begin = row == 0 ? 0 : block.ends[row - 1];
        return std::string_view(block.text).substr(begin, block.ends[row] - begin);
    }
    std::uint32_t rowNumber(std::size_t row) const { return numbers_[row]; }
    // The "№" text: the row number in decimal without padding.
    std::string rowNumberText(std::size_t row) const { return std::to_string(numbers_[row]); }

    // Appends a row numbered rowCount() + 1. `fill(column, text)` appends the bytes of each cell
    // to `text`, column by column, and returns false to stop; cells it did not reach stay empty.
    // Returns whether every cell was filled. Throws std::length_error when a column's text would
    // pass 4 GiB.
    template <typename Fill> bool appendRow(Fill&& fill) {
        numbers_.push_back(static_cast<std::uint32_t>(numbers_.size() + 1));
        bool complete = true;
        for (std::size_t column = 0; column < columns_.size(); ++column) {
            Column& block = columns_[column];
            if (complete)
                complete = fill(column, block.text);
            block.ends.push_back(checkedEnd(block));
        }
        return complete;
    }

private:
    struct Column {
        std::string name;
        std::string text;
        std::vector<std::uint32_t> ends;
    };
    static std::uint32_t checkedEnd(const Column& block);

    std::vector<Column> columns_;
    std::vector<std::uint32_t> numbers_;
};

} // namespace quintarel
