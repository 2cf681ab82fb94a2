#pragma once

#include "query/ResultTable.h"
#include "query/RowPosition.h"
#include "query/RunError.h"
#include "xml/XmlStream.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace quintarel {

// A row whose cells were evaluated while its subtree was at hand, before it was known to be kept.
struct EvaluatedRow {
    ResultTable cells;             // one row
    std::optional<RunError> error; // what evaluating the cells met: the run's error only if the row is kept
};

// Picks rows by their position among the rows of the same parent, or of the whole source, as a
// reader hands them over in document order. With last(), each open parent holds its latest row
// until the reader is known to be past the parent's end (at the next row or the source's end), and
// rows decided later wait behind the held ones, so that the kept rows come out in document order.
class PlacedRows {
public:
    // Counts for `position` among each parent's rows, or among all the source's.
    PlacedRows(RowPosition position, bool acrossTheSource);

    // Closes the parents the reader left before reaching a row at `place`, one that is not counted.
    void pass(const xml::RowPlace& place);
    // Counts the row the reader reached at `place`, first closing the parents the reader left since
    // the previous row; whether the row may be kept, so that it is worth evaluating.
    bool admit(const xml::RowPlace& place);
    // Whether admitted rows wait for their parent to close (hold()) rather than being kept at once.
    bool holds() const { return position_.kind == RowPosition::Kind::Last; }
    // Holds the row admitted last, in place of its parent's earlier one; nothing when a predicate
    // after the position drops it, though it still is the latest.
    void hold(std::optional<EvaluatedRow> row);
    // Closes every parent: the reading reached the end of the source.
    void finish();
    // The next row kept, in document order, once every row before it is decided; nothing until then.
    std::optional<EvaluatedRow> next();
    // Whether no row read from now on can be kept, so that the reading may end.
    bool complete() const;

private:
    struct Parent {
        int depth = 0;
        std::uint64_t rows = 0;
        std::optional<std::uint64_t> held; // the entry of its latest row
    };
    struct Entry {
        std::optional<EvaluatedRow> row;
        bool decided = false;
    };
    void close(Parent& parent);
    Entry& entry(std::uint64_t number) { return entries_[number - firstEntry_]; }

    RowPosition position_;
    bool acrossTheSource_;
    std::vector<Parent> open_;  // outermost first; with acrossTheSource, the source alone
    std::deque<Entry> entries_; // held rows and those decided behind them, in document order
    std::uint64_t firstEntry_ = 0;
};

} // namespace quintarel
