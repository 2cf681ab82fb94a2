#include "results/ResultText.h"

#include "common/AtomicFile.h"
#include "results/LineBreakFilter.h"

namespace quintarel {
namespace {

bool IsTicked(const TextOptions& options, std::size_t gridColumn) {
    return gridColumn < options.ticked.size() && options.ticked[gridColumn];
}

} // namespace

void BuildText(const ResultTable& table, const TextOptions& options, std::ostream& out) {
    const std::size_t gridColumns = table.columnCount() + 1;
    if (options.includeHeaders) {
        if (options.rowNumbers)
            out << "Row\t";
        for (std::size_t k = 0; k < gridColumns; ++k)
            if (IsTicked(options, k))
                out << (k == 0 ? kRowNumberCaption : std::string_view(table.columnName(k - 1))) << '\t';
        out << "\r\n";
    }
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        if (!options.selectedRow.empty() && (row >= options.selectedRow.size() || !options.selectedRow[row]))
            continue;
        if (options.rowNumbers)
            out << row + 1 << '\t';
        for (std::size_t k = 0; k < gridColumns; ++k) {
            if (!IsTicked(options, k))
                continue;
            if (k == 0)
                out << table.rowNumber(row);
            else
                out << table.cell(row, k - 1);
            out << '\t';
        }
        out << "\r\n";
    }
}

std::string SaveAsText(const std::filesystem::path& path, const ResultTable& table, const TextOptions& options) {
    return WriteFileAtomically(path, [&](std::ostream& out) {
        CrLfStreamBuffer lineBreaks(out.rdbuf());
        std::ostream text(&lineBreaks);
        BuildText(table, options, text);
        text.flush();
        if (!text)
            out.setstate(std::ios::badbit);
    });
}

TextOptions AllQueryColumns(const ResultTable& table) {
    TextOptions options;
    options.ticked.assign(table.columnCount() + 1, true);
    options.ticked[0] = false;
    return options;
}

} // namespace quintarel
