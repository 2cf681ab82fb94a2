#include "results/TableWriters.h"

#include "common/AtomicFile.h"
#include "results/FormatWriters.h"
#include "results/ResultText.h"

#include <stdexcept>

namespace quintarel {

TextOptions AsTextOptions(const ResultTable& table, const WriteOptions& options, const TablePiece& piece) {
    TextOptions text;
    text.includeHeaders = options.header && piece.opens;
    text.rowsBefore = piece.rowsBefore;
    text.rowNumbers = options.rowNumbers;
    text.ticked.assign(table.columnCount() + 1, false);
    for (std::size_t gridColumn : options.gridColumns)
        if (gridColumn < text.ticked.size())
            text.ticked[gridColumn] = true;
    if (options.rows) {
        text.selectedRow.assign(table.rowCount(), false);
        for (std::size_t row : *options.rows)
            text.selectedRow[row] = true;
    }
    return text;
}

WriteOptions EveryQueryColumn(const ResultTable& table) {
    WriteOptions options;
    for (std::size_t gridColumn = 1; gridColumn <= table.columnCount(); ++gridColumn)
        options.gridColumns.push_back(gridColumn);
    return options;
}

void WriteTable(const ResultTable& table, TableFormat format, const WriteOptions& options, std::ostream& out,
                const TablePiece& piece) {
    if (format == TableFormat::Text) {
        WriteExportText(table, AsTextOptions(table, options, piece), out);
        return;
    }
    if (IsWrittenWhole(format) && !(piece.opens && piece.closes && piece.rowsBefore == 0))
        throw std::logic_error("a workbook or database is written whole");
    const ExportedFields fields(table, options, piece);
    switch (format) {
    case TableFormat::Text:
        break;
    case TableFormat::Tsv:
        writers::WriteTsv(fields, out);
        break;
    case TableFormat::Csv:
        writers::WriteCsv(fields, options.byteOrderMark && piece.opens, out);
        break;
    case TableFormat::Xml:
        writers::WriteXml(fields, piece, out);
        break;
    case TableFormat::JsonLines:
        writers::WriteJsonLines(fields, out);
        break;
    case TableFormat::Xlsx:
        writers::WriteXlsx(fields, out);
        break;
    case TableFormat::Sqlite:
        writers::WriteSqlite(fields, options.sqlTable, out);
        break;
    }
}

Status SaveTable(const std::filesystem::path& path, const ResultTable& table, TableFormat format,
                 const WriteOptions& options) {
    return WriteFileAtomically(path, [&](std::ostream& out) { WriteTable(table, format, options, out); });
}

} // namespace quintarel
