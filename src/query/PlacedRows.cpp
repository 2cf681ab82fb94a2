/*
 * Decides by position which rows a reader keeps, counting them per parent or over the whole
 * source. admit() counts a row and, with last(), opens an entry for it that hold() fills; next()
 * hands out entries from the front once they are decided. finish() must come before the final
 * next() calls, or the last held rows stay undecided.
 */
#include "query/PlacedRows.h"

#include <utility>

namespace quintarel {

PlacedRows::PlacedRows(RowPosition position, bool acrossTheSource)
    : position_(position), acrossTheSource_(acrossTheSource) {
    if (acrossTheSource_)
        open_.push_back(Parent{});
}

void PlacedRows::pass(const xml::RowPlace& place) {
    if (acrossTheSource_)
        return;
    // A node read at a parent's depth or above it was past its end.
    while (!open_.empty() && open_.back().depth >= place.shallowestSince) {
        close(open_.back());
        open_.pop_back();
    }
}

bool PlacedRows::admit(const xml::RowPlace& place) {
    pass(place);
    // A row at depth 3 has its parent at depth 2. With shallowestSince 3 that parent is still open
    // and its count goes on; with 2, pass() has closed it and a new count starts at zero.
    if (!acrossTheSource_ && (open_.empty() || open_.back().depth != place.depth - 1))
        open_.push_back(Parent{place.depth - 1, 0, std::nullopt});
    Parent& parent = open_.back();
    ++parent.rows;
    if (!holds())
        return position_.keeps(parent.rows);
    if (parent.held) { // no longer the latest: dropped
        // Emptied but left in the queue: entries are found by their distance from firstEntry_, so
        // removing one from the middle would shift those behind it.
        Entry& replaced = entry(*parent.held);
        replaced.row.reset();
        replaced.decided = true;
    }
    parent.held = firstEntry_ + entries_.size();
    entries_.emplace_back();
    return true;
}

void PlacedRows::hold(std::optional<EvaluatedRow> row) {
    entries_.back().row = std::move(row);
}

void PlacedRows::close(Parent& parent) {
    if (parent.held)
        entry(*parent.held).decided = true;
    parent.held.reset();
}

void PlacedRows::finish() {
    for (Parent& parent : open_)
        close(parent);
}

std::optional<EvaluatedRow> PlacedRows::next() {
    while (!entries_.empty() && entries_.front().decided) {
        std::optional<EvaluatedRow> row = std::move(entries_.front().row);
        entries_.pop_front();
        // Keeps entry numbers valid after the pop: once firstEntry_ is 5, number 7 is found at
        // index 2.
        ++firstEntry_;
        if (row)
            return row;
    }
    return std::nullopt;
}

bool PlacedRows::complete() const {
    return acrossTheSource_ && !holds() && position_.keepsNoneAfter(open_.back().rows);
}

} // namespace quintarel
