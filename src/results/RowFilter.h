#pragma once

#include "query/ResultTable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

// The cells of a result folded once, so that each keystroke of the result window's filter only scans
// text. Case is folded by Unicode's default case folding ("É" finds "é", "SS" finds "ß"), ASCII letters
// by a plain byte map, which is the same folding for them and needs no library call per cell.
class RowFilter {
public:
    // Folds every stored cell of the table. The filter stays true for the table after it is sorted or
    // rows are removed, and for its copies, as stored cells never change; a new result needs a new one.
    explicit RowFilter(const ResultTable& table);

    // The display rows of `table` (ascending) with a cell that contains `text` without regard to case:
    // in any column, or only in `column` (< columnCount()). Empty text: every row.
    std::vector<std::size_t> matchingRows(const ResultTable& table, std::string_view text,
                                          std::optional<std::size_t> column = std::nullopt) const;

private:
    // Some consecutive stored rows of one column, folded, each cell followed by a zero byte (which no
    // XML text holds), so that no match runs from one cell into the next and cells can be counted.
    struct FoldedPart {
        std::string text;
        std::uint32_t firstRow = 0;
    };
    // Rows first..last of one column, folded.
    static FoldedPart fold(const ResultTable& table, std::size_t column, std::uint32_t first, std::uint32_t last);
    static void markMatches(const FoldedPart& part, std::string_view needle, std::vector<char>& matched);

    std::vector<std::vector<FoldedPart>> columns_; // each column's parts in row order
};

} // namespace quintarel
