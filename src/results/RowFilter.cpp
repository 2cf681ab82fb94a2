#include "results/RowFilter.h"

#include "common/BackgroundTask.h"
#include "xpath/CaseMapping.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>

namespace quintarel {
namespace {

// Rows folded in one call: few enough that the joined text stays small, many enough that a library
// call per cell (the slow part of folding) is avoided.
constexpr std::uint32_t kRowsAtOnce = 4096;

// Lowers ASCII letters in place when every byte is ASCII (the same as Unicode's folding for them);
// false, with the text as it was, when a byte is not.
bool LowerIfAscii(char* text, std::size_t size) {
    if (!std::all_of(text, text + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false;
    for (char* c = text; c < text + size; ++c)
        *c = *c >= 'A' && *c <= 'Z' ? static_cast<char>(*c - 'A' + 'a') : *c;
    return true;
}

} // namespace

RowFilter::FoldedPart RowFilter::fold(const ResultTable& table, std::size_t column, std::uint32_t first,
                                      std::uint32_t last) {
    FoldedPart folded;
    folded.firstRow = first;
    std::size_t bytes = last - first;
    for (std::uint32_t row = first; row < last; ++row)
        bytes += table.storedCell(row, column).size();
    // Room for all the cells at once: growing the text as it comes copies it again and again.
    folded.text.reserve(bytes + bytes / 8);
    for (std::uint32_t from = first; from < last; from += kRowsAtOnce) {
        const std::size_t start = folded.text.size();
        for (std::uint32_t row = from; row < std::min(from + kRowsAtOnce, last); ++row)
            folded.text.append(table.storedCell(row, column)).push_back('\0');
        if (!LowerIfAscii(folded.text.data() + start, folded.text.size() - start)) {
            // Folding keeps the zero bytes between the cells.
            std::string chunk = FoldedCase(std::string_view(folded.text).substr(start));
            folded.text.resize(start);
            folded.text += chunk;
        }
    }
    return folded;
}

RowFilter::RowFilter(const ResultTable& table) {
    // Folding is the slow part, done once per result: every column in halves, taken by two threads
    // as they come free, so that a column of non-ASCII text (the slowest to fold) is shared too.
    constexpr std::uint32_t kParts = 2;
    const std::uint32_t rows = table.storedRowCount();
    columns_.assign(table.columnCount(), std::vector<FoldedPart>(kParts));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t part; (part = next.fetch_add(1)) < columns_.size() * kParts;) {
            const auto half = static_cast<std::uint32_t>(part % kParts);
            const std::uint32_t last = half + 1 == kParts ? rows : rows / kParts * (half + 1);
            columns_[part / kParts][half] = fold(table, part / kParts, rows / kParts * half, last);
        }
    };
    // Each thread keeps its own failure (memory), thrown here once both are done: the second works
    // on this object. When no second thread can start, this one takes every part.
    std::exception_ptr failures[2];
    auto workKeepingFailure = [&](std::exception_ptr& failure) {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    };
    BackgroundTask<void> second;
    second.start([&](std::stop_token) { workKeepingFailure(failures[1]); });
    workKeepingFailure(failures[0]);
    (void)second.wait();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

void RowFilter::markMatches(const FoldedPart& part, std::string_view needle, std::vector<char>& matched) {
    const char* text = part.text.data();
    const std::size_t size = part.text.size();
    std::size_t at = 0;
    std::size_t cell = part.firstRow; // the cell that starts at `at`
    while (at < size) {
        const void* hit = memmem(text + at, size - at, needle.data(), needle.size());
        if (hit == nullptr)
            break;
        const char* found = static_cast<const char*>(hit);
        cell += static_cast<std::size_t>(std::count(text + at, found, '\0'));
        matched[cell] = 1;
        // One hit is enough for a cell: go on after its end.
        const void* end = std::memchr(found, '\0', static_cast<std::size_t>(text + size - found));
        at = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - text) + 1 : size;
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
            for (const FoldedPart& part : columns_[c])
                markMatches(part, needle, matched);
    for (std::size_t row = 0; row < table.rowCount(); ++row)
        if (matched[table.storedRow(row)])
            rows.push_back(row);
    return rows;
}

} // namespace quintarel
