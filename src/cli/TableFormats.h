#pragma once

#include "query/ResultTable.h"

#include <optional>
#include <ostream>
#include <string_view>

namespace quintarel::cli {

enum class TableFormat {
    Text, // the program's copy and export text: TAB after every field, CR LF after every line
    Tsv,  // TAB between fields, LF line ends, TAB CR LF and backslash escaped as \t \r \n \\ .
    Csv,  // RFC 4180
};

std::optional<TableFormat> ParseTableFormat(std::string_view name);

struct TableLayout {
    bool header = false;
    bool rowNumbers = false;
};

// Writes every row of the table with all its columns in the given format.
void WriteTable(const ResultTable& table, TableFormat format, const TableLayout& layout, std::ostream& out);

} // namespace quintarel::cli
