#pragma once

#include "query/ResultTable.h"
#include "results/TableWriters.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

// The fields of an export as its options choose them: "Row" (the position) when asked, then the
// ticked grid columns; and the rows to write, in order. The writers of every format read these.
class ExportedFields {
public:
    ExportedFields(const ResultTable& table, const WriteOptions& options, const TablePiece& piece = {});

    bool header() const { return header_; }
    std::size_t count() const { return fields_.size(); }
    std::string_view name(std::size_t field) const;
    // Whether the field holds a number the program made ("Row", "№") rather than a cell's text.
    bool isRowNumber(std::size_t field) const { return fields_[field].kind != Kind::Cell; }
    // The field's text in display row `row`; a number is made in `scratch`.
    std::string_view text(std::size_t row, std::size_t field, std::string& scratch) const;

    std::size_t rowCount() const { return rows_ != nullptr ? rows_->size() : table_.rowCount(); }
    // The display row of the i-th row written.
    std::size_t row(std::size_t i) const { return rows_ != nullptr ? (*rows_)[i] : i; }

private:
    enum class Kind { Position, Number, Cell };
    struct Field {
        Kind kind;
        std::size_t column; // for Cell
    };

    const ResultTable& table_;
    const std::vector<std::size_t>* rows_;
    std::size_t rowsBefore_;
    bool header_;
    std::vector<Field> fields_;
};

} // namespace quintarel
