/*
 * Holds each column's cell text in one block cut up by end offsets, and joins, sorts and
 * deduplicates rows over it. Sorting and dropping rows rewrite `order_`, and in one case the
 * numbers, so a dropped row still takes up its bytes. Comparisons run on ASCII-folded copies of
 * the text, read through the original offsets. Marks come in by display position, so they are
 * turned into marks per stored row before `order_` changes and turned back afterwards.
 */
#include "query/ResultTable.h"

#include "common/Text.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace quintarel {

// `textLimit_` is left alone, so a limit set earlier still holds once the table is emptied or
// given new columns.
void ResultTable::clear() {
    columns_.clear();
    numbers_.clear();
    order_.clear();
}

void ResultTable::setColumns(std::vector<std::string> names) {
    clear();
    columns_.reserve(names.size());
    for (std::string& name : names)
        columns_.push_back(Column{std::move(name), {}, {}});
}

std::vector<std::string> ResultTable::columnNames() const {
    std::vector<std::string> names;
    names.reserve(columns_.size());
    for (const Column& column : columns_)
        names.push_back(column.name);
    return names;
}

namespace {

[[noreturn]] void ThrowTooLarge() {
    throw std::length_error("The result is too large: one column holds more than 4 GiB of text");
}

} // namespace

// A cell ends where its column's text ends just after it was appended. Text exactly at the limit
// passes, and as the limit is at most 0xFFFFFFFF the cast loses nothing.
std::uint32_t ResultTable::checkedEnd(const Column& block) const {
    if (block.text.size() > textLimit_)
        ThrowTooLarge();
    return static_cast<std::uint32_t>(block.text.size());
}

void ResultTable::appendTable(ResultTable&& rows) {
    if (rows.rowCount() == 0)
        return;
    // Every column is checked before one is touched: a throw halfway through the appending would
    // leave some columns longer than others.
    for (std::size_t column = 0; column < columns_.size(); ++column)
        if (columns_[column].text.size() + rows.columns_[column].text.size() > textLimit_)
            ThrowTooLarge();
    if (numbers_.empty()) { // the first rows of a run: taken over, not copied
        // The move brings the other table's limit along, so this table's own is put back
        // afterwards.
        const std::uint64_t limit = textLimit_;
        *this = std::move(rows);
        textLimit_ = limit;
        return;
    }
    // Stored indexes move on by the rows stored here, numbers by the rows shown here; the two
    // differ once rows were dropped. With 5 stored and 3 shown, the first row of a freshly filled
    // table becomes stored row 5 with number 4.
    const auto first = static_cast<std::uint32_t>(numbers_.size());
    const auto shown = static_cast<std::uint32_t>(order_.size());
    for (std::size_t column = 0; column < columns_.size(); ++column) {
        Column& block = columns_[column];
        const Column& added = rows.columns_[column];
        // Offsets count from the start of the block, so the added ones shift by the text already
        // there: with 10 bytes held, ends 3 and 7 become 13 and 17.
        const auto base = static_cast<std::uint64_t>(block.text.size());
        block.text += added.text;
        for (std::uint32_t end : added.ends)
            block.ends.push_back(static_cast<std::uint32_t>(base + end));
    }
    for (std::size_t row = 0; row < rows.order_.size(); ++row) {
        numbers_.push_back(shown + rows.numbers_[rows.order_[row]]);
        order_.push_back(first + rows.order_[row]);
    }
}

// Only spare capacity goes; the text of rows no longer shown stays, since offsets and stored
// indexes depend on it.
void ResultTable::compact() {
    for (Column& column : columns_) {
        column.text.shrink_to_fit();
        column.ends.shrink_to_fit();
    }
    numbers_.shrink_to_fit();
    order_.shrink_to_fit();
}

std::string ResultTable::foldedText(std::size_t column) const {
    return FoldedAscii(columns_[column].text);
}

// `text` must have the column's byte layout, as its folded copy does. With ends 3, 3, 8, index 1
// is an empty cell and index 2 covers bytes 3 to 7.
std::string_view ResultTable::storedIn(const std::string& text, std::uint32_t index, std::size_t column) const {
    const std::vector<std::uint32_t>& ends = columns_[column].ends;
    const std::uint32_t begin = index == 0 ? 0 : ends[index - 1];
    return std::string_view(text).substr(begin, ends[index] - begin);
}

// Flags missing from a list shorter than the rows count as unmarked.
std::vector<bool> ResultTable::marksByStoredRow(const std::vector<bool>* marks) const {
    std::vector<bool> byStoredRow(numbers_.size(), false);
    if (marks != nullptr)
        for (std::size_t row = 0; row < order_.size() && row < marks->size(); ++row)
            byStoredRow[order_[row]] = (*marks)[row];
    return byStoredRow;
}

// The list is resized to the rows now shown, so it shrinks when rows were dropped.
void ResultTable::marksInDisplayOrder(const std::vector<bool>& byStoredRow, std::vector<bool>* marks) const {
    if (marks == nullptr)
        return;
    marks->assign(order_.size(), false);
    for (std::size_t row = 0; row < order_.size(); ++row)
        (*marks)[row] = byStoredRow[order_[row]];
}

void ResultTable::sortByGridColumn(std::size_t gridColumn, bool ascending, std::vector<bool>* marks) {
    const std::vector<bool> marked = marksByStoredRow(marks);
    if (gridColumn == 0) {
        std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
            return ascending ? numbers_[a] < numbers_[b] : numbers_[b] < numbers_[a];
        });
    } else {
        const std::size_t column = gridColumn - 1;
        // Folding each cell once up front keeps every comparison a plain byte comparison.
        const std::string folded = foldedText(column);
        std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
            const std::string_view left = storedIn(folded, a, column);
            const std::string_view right = storedIn(folded, b, column);
            // Descending swaps the operands instead of negating the result: equal rows must
            // compare false both ways for the stable sort to keep their order.
            return ascending ? left < right : right < left;
        });
    }
    marksInDisplayOrder(marked, marks);
}

namespace {

// The first eight bytes of a folded cell as a number that orders like the bytes themselves (a
// shorter cell is padded with zero bytes, which no XML text holds): most comparisons end here,
// without touching the cell text again.
std::uint64_t PrefixKey(std::string_view cell) {
    // The first byte ends up highest: "12" gives 0x3132000000000000, below "2" with
    // 0x3200000000000000. The cast to unsigned char keeps bytes from 0x80 up from being
    // sign-extended over the others.
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i)
        key = (key << 8) | (i < cell.size() ? static_cast<unsigned char>(cell[i]) : 0u);
    return key;
}

} // namespace

// Needs at least one column when `rows` is not empty, as the sort key comes from column 0; both
// callers return early without columns.
ResultTable::CellOrder ResultTable::orderByCells(const std::vector<std::uint32_t>& rows) const {
    std::vector<std::string> folded;
    folded.reserve(columns_.size());
    for (std::size_t column = 0; column < columns_.size(); ++column)
        folded.push_back(foldedText(column));
    auto compare = [&](std::uint32_t a, std::uint32_t b) {
        for (std::size_t column = 0; column < columns_.size(); ++column) {
            const int result = storedIn(folded[column], a, column).compare(storedIn(folded[column], b, column));
            if (result != 0)
                return result;
        }
        return 0;
    };
    struct Keyed {
        std::uint64_t key;
        std::uint32_t row;
        std::uint32_t position; // keeps rows that compare equal in their display order
    };
    std::vector<Keyed> keyed(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        keyed[i] = {PrefixKey(storedIn(folded[0], rows[i], 0)), rows[i], static_cast<std::uint32_t>(i)};
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.key != b.key)
            return a.key < b.key;
        const int result = compare(a.row, b.row);
        return result != 0 ? result < 0 : a.position < b.position;
    });
    CellOrder order;
    order.rows.reserve(keyed.size());
    order.sameAsPrevious.reserve(keyed.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        order.rows.push_back(keyed[i].row);
        // Differing keys settle it without reading the cells. Equal rows stand together after the
        // sort, so comparing neighbours finds whole groups.
        order.sameAsPrevious.push_back(i > 0 && keyed[i].key == keyed[i - 1].key &&
                                       compare(keyed[i].row, keyed[i - 1].row) == 0);
    }
    return order;
}

void ResultTable::removeDuplicates(std::vector<bool>* marks) {
    if (columns_.empty())
        return;
    std::vector<bool> marked = marksByStoredRow(marks);
    const CellOrder sorted = orderByCells(order_);
    order_.clear();
    // The first row of a group is never flagged, so `order_.back()` exists and is the row kept for
    // the duplicates after it. Ties sort by display position, which makes it the one shown
    // earliest.
    for (std::size_t i = 0; i < sorted.rows.size(); ++i) {
        if (!sorted.sameAsPrevious[i])
            order_.push_back(sorted.rows[i]);
        else if (marked[sorted.rows[i]])
            marked[order_.back()] = true;
    }
    for (std::size_t row = 0; row < order_.size(); ++row)
        numbers_[order_[row]] = static_cast<std::uint32_t>(row + 1);
    marksInDisplayOrder(marked, marks);
}

void ResultTable::removeDuplicatesAmong(const std::vector<std::size_t>& among, std::vector<bool>* marks) {
    if (columns_.empty())
        return;
    std::vector<bool> marked = marksByStoredRow(marks);
    std::vector<std::uint32_t> rows;
    rows.reserve(among.size());
    // The positions refer to the present display order, so they are resolved to stored rows before
    // anything is erased.
    for (std::size_t row : among)
        rows.push_back(order_[row]);
    const CellOrder sorted = orderByCells(rows);
    std::vector<bool> dropped(numbers_.size(), false);
    std::uint32_t kept = 0;
    for (std::size_t i = 0; i < sorted.rows.size(); ++i) {
        const std::uint32_t row = sorted.rows[i];
        if (!sorted.sameAsPrevious[i]) {
            // Set on the first pass, as the first sorted row is never a duplicate; later
            // duplicates pass their mark to it.
            kept = row;
        } else {
            dropped[row] = true;
            if (marked[row])
                marked[kept] = true;
        }
    }
    // Erasing from `order_` rather than rebuilding it from the sorted rows leaves the remaining
    // rows in their places.
    std::erase_if(order_, [&](std::uint32_t row) { return dropped[row]; });
    marksInDisplayOrder(marked, marks);
}

// Counts the text of dropped rows too, as it is still stored.
std::size_t ResultTable::textBytes() const {
    std::size_t bytes = 0;
    for (const Column& column : columns_)
        bytes += column.text.size();
    return bytes;
}

// Uses capacities, so room reserved but not filled counts until `compact()` gives it back.
std::size_t ResultTable::memoryBytes() const {
    std::size_t bytes = (numbers_.capacity() + order_.capacity()) * sizeof(std::uint32_t);
    for (const Column& column : columns_)
        bytes += column.text.capacity() + column.ends.capacity() * sizeof(std::uint32_t) + column.name.capacity();
    return bytes;
}

} // namespace quintarel
