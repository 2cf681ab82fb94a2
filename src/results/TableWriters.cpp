/*
 * Turns a result table into the bytes of a chosen format. WriteTable combines the table, the
 * options and the piece in an ExportedFields and hands that to one format writer. SaveTable runs
 * it for a whole table inside an atomic file write, while CopiedText bypasses it and fills a
 * string straight from WriteText, so line breaks are not converted there.
 */
#include "results/TableWriters.h"

#include "common/AtomicFile.h"
#include "common/LineBreaks.h"
#include "results/FormatWriters.h"

#include <stdexcept>

namespace quintarel {
namespace {

// The export's text is the copy text with every line break, those inside cells too, as CR LF.
void WriteExportText(const ExportedFields& fields, std::ostream& out) {
    CrLfStreamBuffer lineBreaks(out.rdbuf());
    std::ostream text(&lineBreaks);
    writers::WriteText(fields, text);
    // A failed write marks only the local stream. The flush brings out a late failure before the
    // test, and the state is then carried over to `out`, where the caller looks.
    text.flush();
    if (!text)
        out.setstate(std::ios::badbit);
}

} // namespace

WriteOptions EveryQueryColumn(const ResultTable& table) {
    WriteOptions options;
    // Starts at 1 to leave out the row number column: three table columns give 1, 2, 3.
    for (std::size_t gridColumn = 1; gridColumn <= table.columnCount(); ++gridColumn)
        options.gridColumns.push_back(gridColumn);
    return options;
}

void WriteTable(const ResultTable& table, TableFormat format, const WriteOptions& options, std::ostream& out,
                const TablePiece& piece) {
    // For these formats the default piece passes, while one with rowsBefore = 100 is refused
    // before anything is written.
    if (IsWrittenWhole(format) && !(piece.opens && piece.closes && piece.rowsBefore == 0))
        throw std::logic_error("a workbook or database is written whole");
    const ExportedFields fields(table, options, piece);
    switch (format) {
    case TableFormat::Text:
        WriteExportText(fields, out);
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

std::string CopiedText(const ResultTable& table, const WriteOptions& options) {
    std::string text;
    // Every cell, its TAB, and a few bytes a line for numbers and line ends.
    text.reserve(table.textBytes() + table.rowCount() * (table.columnCount() + 16));
    StringSink sink(text);
    std::ostream out(&sink);
    writers::WriteText(ExportedFields(table, options), out);
    return text;
}

Status SaveTable(const std::filesystem::path& path, const ResultTable& table, TableFormat format,
                 const WriteOptions& options) {
    return WriteFileAtomically(path, [&](std::ostream& out) { WriteTable(table, format, options, out); });
}

} // namespace quintarel
