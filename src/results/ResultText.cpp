/*
 * Writes a result table as lines of text, with a TAB after every field and CR LF after every line.
 * The streaming BuildText() forms the lines; the other overload collects them in a string, and
 * WriteExportText() passes them through a filter that also evens out line breaks inside cells.
 * SaveAsText() puts that last form into a file.
 */
#include "results/ResultText.h"

#include "common/AtomicFile.h"
#include "common/LineBreaks.h"

namespace quintarel {
namespace {

// Columns past the end of `ticked` count as unticked, so an empty list writes none.
bool IsTicked(const TextOptions& options, std::size_t gridColumn) {
    return gridColumn < options.ticked.size() && options.ticked[gridColumn];
}

} // namespace

void BuildText(const ResultTable& table, const TextOptions& options, std::ostream& out) {
    // Lines are gathered in a buffer and handed over in large pieces: a million rows stay quick.
    constexpr std::size_t kFlushAt = 1 << 16;
    std::string buffer;
    buffer.reserve(kFlushAt + 4096);
    auto flush = [&] {
        out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        buffer.clear();
    };
    const std::size_t gridColumns = table.columnCount() + 1;
    if (options.includeHeaders) {
        if (options.rowNumbers)
            buffer += "Row\t";
        for (std::size_t k = 0; k < gridColumns; ++k)
            if (IsTicked(options, k))
                buffer.append(k == 0 ? kRowNumberCaption : std::string_view(table.columnName(k - 1))).append("\t");
        buffer += "\r\n";
    }
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        // An empty list selects every row; otherwise rows beyond its end are left out, so {true,
        // false} on 3 rows writes only the first.
        if (!options.selectedRow.empty() && (row >= options.selectedRow.size() || !options.selectedRow[row]))
            continue;
        // Counts skipped rows too: with 100 rows before, row 2 is numbered 103 even if it is the
        // first one written.
        if (options.rowNumbers)
            buffer.append(std::to_string(options.rowsBefore + row + 1)).append("\t");
        for (std::size_t k = 0; k < gridColumns; ++k) {
            if (!IsTicked(options, k))
                continue;
            if (k == 0)
                buffer += std::to_string(options.rowsBefore + table.rowNumber(row));
            else
                buffer += table.cell(row, k - 1);
            buffer += '\t';
        }
        buffer += "\r\n";
        if (buffer.size() >= kFlushAt)
            flush();
    }
    // Hands over what stayed below the threshold.
    flush();
}

std::string BuildText(const ResultTable& table, const TextOptions& options) {
    std::string text;
    // Every cell, its TAB, and a few bytes a line for numbers and line ends.
    text.reserve(table.textBytes() + table.rowCount() * (table.columnCount() + 16));
    StringSink sink(text);
    std::ostream out(&sink);
    BuildText(table, options, out);
    return text;
}

void WriteExportText(const ResultTable& table, const TextOptions& options, std::ostream& out) {
    CrLfStreamBuffer lineBreaks(out.rdbuf());
    std::ostream text(&lineBreaks);
    BuildText(table, options, text);
    // Pushes everything through to the target buffer before the state is tested, so a failure
    // there still counts.
    text.flush();
    // `text` has an error state of its own, so a failure has to be copied to `out` for the caller
    // to notice it.
    if (!text)
        out.setstate(std::ios::badbit);
}

Status SaveAsText(const std::filesystem::path& path, const ResultTable& table, const TextOptions& options) {
    return WriteFileAtomically(path, [&](std::ostream& out) { WriteExportText(table, options, out); });
}

TextOptions AllQueryColumns(const ResultTable& table) {
    TextOptions options;
    // One entry more than the table has columns, for the row number at 0; 3 columns give {false,
    // true, true, true}. Entry 0 exists even for a table without columns.
    options.ticked.assign(table.columnCount() + 1, true);
    options.ticked[0] = false;
    return options;
}

} // namespace quintarel
