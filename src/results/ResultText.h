#pragma once

#include "common/Expected.h"
#include "query/ResultTable.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

// The caption of the row number column that leads the result grid.
inline constexpr std::string_view kRowNumberCaption = "\u2116";

// What the copy and export text holds. Grid columns are numbered as the grid shows them: 0 is the
// row number column, 1..n the table's columns.
struct TextOptions {
    bool includeHeaders = false;
    bool rowNumbers = false;       // start each line with the row's 1-based position
    std::vector<bool> ticked;      // per grid column; a missing entry counts as unticked
    std::vector<bool> selectedRow; // per row; empty means every row
    std::size_t rowsBefore = 0;    // for a table written in pieces: the rows written before, numbers go on from
};

// Writes the rows as text: an optional header line ("Row" first when row numbers are on), then one
// line per row in table order, every field followed by TAB and every line by CR LF. Cell text is
// written as it is.
void BuildText(const ResultTable& table, const TextOptions& options, std::ostream& out);

// The same text as one string, built without growing and copying it again and again.
std::string BuildText(const ResultTable& table, const TextOptions& options);

// Writes the export's bytes: BuildText's text with every line break (those inside cells too) as
// CR LF. The command line's text format writes exactly these.
void WriteExportText(const ResultTable& table, const TextOptions& options, std::ostream& out);

// Writes the export's bytes to a file as UTF-8 without byte-order mark, with WriteFileAtomically;
// the error says why not.
Status SaveAsText(const std::filesystem::path& path, const ResultTable& table, const TextOptions& options);

// Options for every row with every query column ticked and the row number column not.
TextOptions AllQueryColumns(const ResultTable& table);

} // namespace quintarel
