/*
 * Turns a result table into text for a stream. ParseTableFormat maps a format name to a
 * TableFormat, and WriteTable branches on it: text goes through the program's export writer, while
 * TSV and CSV share one loop that differs by separator, line end and the function that writes a
 * field. That loop takes its fields as views from a callback, so header and rows pass through the
 * same code and the same escaping.
 */
#include "cli/TableFormats.h"

#include "results/ResultText.h"

#include <string>

namespace quintarel::cli {
namespace {

// Copies the runs between special characters whole and puts a two-character escape in place of
// each special one. For a, TAB, b it writes "a", then a backslash and a t, then the run from index
// 2, "b".
void WriteTsvField(std::string_view field, std::ostream& out) {
    std::size_t start = 0;
    for (std::size_t special = field.find_first_of("\t\r\n\\"); special != std::string_view::npos;
         special = field.find_first_of("\t\r\n\\", start)) {
        out << field.substr(start, special - start);
        switch (field[special]) {
        case '\t':
            out << "\\t";
            break;
        case '\r':
            out << "\\r";
            break;
        case '\n':
            out << "\\n";
            break;
        // The search set leaves just the backslash for this case; a character added to the set
        // needs its own case above.
        default:
            out << "\\\\";
        }
        start = special + 1;
    }
    out << field.substr(start);
}

// Quotes a field when it holds a comma, quote, CR or LF, and doubles the quotes inside: a"b
// becomes "a""b".
void WriteCsvField(std::string_view field, std::ostream& out) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out << field;
        return;
    }
    out << '"';
    for (char c : field) {
        if (c == '"')
            out << '"';
        out << c;
    }
    out << '"';
}

// Separated fields: no separator after the last field of a line.
void WriteSeparated(const ResultTable& table, const TableLayout& layout, char separator, std::string_view lineEnd,
                    void (*writeField)(std::string_view, std::ostream&), std::ostream& out) {
    auto writeLine = [&](auto&& fieldAt, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                out << separator;
            writeField(fieldAt(i), out);
        }
        out << lineEnd;
    };
    // Row numbers take field 0 and shift the table's columns by one: with them on, field 1 is
    // column 0.
    const std::size_t offset = layout.rowNumbers ? 1 : 0;
    const std::size_t fields = table.columnCount() + offset;
    if (layout.header)
        writeLine(
            [&](std::size_t i) -> std::string_view {
                return layout.rowNumbers && i == 0 ? std::string_view("Row") : table.columnName(i - offset);
            },
            fields);
    std::string position;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        // Kept outside the callback because that returns a view, which must still point at living
        // text when writeField reads it.
        position = std::to_string(row + 1);
        writeLine(
            [&](std::size_t i) -> std::string_view {
                return layout.rowNumbers && i == 0 ? std::string_view(position) : table.cell(row, i - offset);
            },
            fields);
    }
}

} // namespace

std::optional<TableFormat> ParseTableFormat(std::string_view name) {
    if (name == "text")
        return TableFormat::Text;
    if (name == "tsv")
        return TableFormat::Tsv;
    if (name == "csv")
        return TableFormat::Csv;
    return std::nullopt;
}

void WriteTable(const ResultTable& table, TableFormat format, const TableLayout& layout, std::ostream& out) {
    switch (format) {
    case TableFormat::Text: {
        TextOptions options = AllQueryColumns(table);
        options.includeHeaders = layout.header;
        options.rowNumbers = layout.rowNumbers;
        WriteExportText(table, options, out);
        break;
    }
    case TableFormat::Tsv:
        WriteSeparated(table, layout, '\t', "\n", WriteTsvField, out);
        break;
    case TableFormat::Csv:
        WriteSeparated(table, layout, ',', "\r\n", WriteCsvField, out);
        break;
    }
}

} // namespace quintarel::cli
