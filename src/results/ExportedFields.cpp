/*
 * Resolves an export's options into a flat list of fields, whose names and texts the writers then
 * fetch by index. It points at the table and at the row list inside the options, so both must
 * outlive it.
 */
#include "results/ExportedFields.h"

namespace quintarel {

ExportedFields::ExportedFields(const ResultTable& table, const WriteOptions& options, const TablePiece& piece)
    : table_(table), rows_(options.rows ? &*options.rows : nullptr), rowsBefore_(piece.rowsBefore),
      header_(options.header && piece.opens) {
    if (options.rowNumbers)
        fields_.push_back({Kind::Position, 0});
    // Grid column g is table column g - 1; with 3 columns, 3 maps to 2 and 4 is dropped.
    for (std::size_t gridColumn : options.gridColumns) {
        if (gridColumn == 0)
            fields_.push_back({Kind::Number, 0});
        else if (gridColumn <= table.columnCount())
            fields_.push_back({Kind::Cell, gridColumn - 1});
    }
}

std::string_view ExportedFields::name(std::size_t field) const {
    switch (fields_[field].kind) {
    case Kind::Position:
        return "Row";
    case Kind::Number:
        return kRowNumberCaption;
    case Kind::Cell:
        break;
    }
    return table_.columnName(fields_[field].column);
}

// Takes a display row, as row() returns it, so filtered exports number with gaps: 100 rows before
// and row 4 give 105. A number's view lasts until `scratch` changes.
std::string_view ExportedFields::text(std::size_t row, std::size_t field, std::string& scratch) const {
    switch (fields_[field].kind) {
    case Kind::Position:
        scratch = std::to_string(rowsBefore_ + row + 1);
        return scratch;
    case Kind::Number:
        scratch = std::to_string(rowsBefore_ + table_.rowNumber(row));
        return scratch;
    case Kind::Cell:
        break;
    }
    return table_.cell(row, fields_[field].column);
}

} // namespace quintarel
