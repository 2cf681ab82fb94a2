#include "results/RowFilter.h"

#include "query/CaseMapping.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

namespace quintarel {
namespace {

// Rows folded in one call: few enough that the joined text stays small, many enough that a library
// call per cell (the slow part of folding) is avoided.
constexpr std::uint32_t kRowsAtOnce = 4096;

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

RowFilter::RowFilter(const ResultTable& table) : columns_(table.columnCount()) {
    auto fold = [&](std::size_t column) {
        FoldedColumn& folded = columns_[column];
        folded.ends.reserve(table.storedRowCount());
        std::string joined;
        for (std::uint32_t first = 0; first < table.storedRowCount(); first += kRowsAtOnce) {
            joined.clear();
            const std::uint32_t last = std::min<std::uint32_t>(first + kRowsAtOnce, table.storedRowCount());
            for (std::uint32_t row = first; row < last; ++row)
                joined.append(table.storedCell(row, column)).push_back('\0');
            const std::size_t start = folded.text.size();
            if (IsAscii(joined)) {
                for (char& c : joined)
                    c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                folded.text += joined;
            } else {
                folded.text += FoldedCase(joined); // folding keeps the zero bytes between the cells
            }
            for (std::size_t at = start; at < folded.text.size(); ++at)
                if (folded.text[at] == '\0')
                    folded.ends.push_back(at);
        }
    };
    // Columns are folded on two threads: folding is the slow part, and done once per result. A
    // failure on the second thread (memory) is thrown here.
    std::exception_ptr failure;
    {
        std::jthread second([&] {
            try {
                for (std::size_t column = 1; column < columns_.size(); column += 2)
                    fold(column);
            } catch (...) {
                failure = std::current_exception();
            }
        });
        for (std::size_t column = 0; column < columns_.size(); column += 2)
            fold(column);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void RowFilter::markMatches(const FoldedColumn& column, std::string_view needle, std::vector<char>& matched) const {
    const char* text = column.text.data();
    const std::size_t size = column.text.size();
    std::size_t at = 0;
    std::size_t cell = 0;
    while (at < size) {
        const void* hit = memmem(text + at, size - at, needle.data(), needle.size());
        if (hit == nullptr)
            break;
        const auto offset = static_cast<std::size_t>(static_cast<const char*>(hit) - text);
        while (column.ends[cell] < offset)
            ++cell;
        matched[cell] = 1;
        at = column.ends[cell] + 1; // one hit is enough for a cell
        ++cell;
    }
}

std::vector<std::size_t> RowFilter::matchingRows(const ResultTable& table, std::string_view text,
                                                 std::optional<std::size_t> column) const {
    std::string needle = FoldedCase(text);
    std::erase(needle, '\0');
    std::vector<std::size_t> rows;
    if (needle.empty()) {
        rows.resize(table.rowCount());
        for (std::size_t row = 0; row < rows.size(); ++row)
            rows[row] = row;
        return rows;
    }
    std::vector<char> matched(table.storedRowCount(), 0);
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (!column || *column == c)
            markMatches(columns_[c], needle, matched);
    for (std::size_t row = 0; row < table.rowCount(); ++row)
        if (matched[table.storedRow(row)])
            rows.push_back(row);
    return rows;
}

} // namespace quintarel
