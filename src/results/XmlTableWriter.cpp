/*
 * Writes exported fields as an XML table, one row element per row and one cell element per field,
 * through a buffer told of each finished row. The prolog and root tags depend on the piece's
 * flags, so pieces written in turn can form one document.
 */
#include "results/FormatWriters.h"

#include "common/XmlEscaping.h"

namespace quintarel::writers {

void WriteXml(const ExportedFields& fields, const TablePiece& piece, std::ostream& out) {
    BufferedOutput output(out);
    std::string& text = output.text();
    if (piece.opens)
        text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table>\n";
    // Each cell's opening tag once, not once a row.
    std::vector<std::string> openings;
    for (std::size_t field = 0; field < fields.count(); ++field) {
        std::string opening = "    <cell column=\"";
        AppendXmlEscaped(fields.name(field), true, opening);
        openings.push_back(opening + "\">");
    }
    std::string scratch;
    for (std::size_t i = 0; i < fields.rowCount(); ++i) {
        const std::size_t row = fields.row(i);
        text += "  <row>\n";
        for (std::size_t field = 0; field < fields.count(); ++field) {
            // An empty value still gets its cell element, so every row has the same number of
            // cells.
            text += openings[field];
            AppendXmlEscaped(fields.text(row, field, scratch), false, text);
            text += "</cell>\n";
        }
        text += "  </row>\n";
        output.rowDone();
    }
    if (piece.closes)
        text += "</table>\n";
}

} // namespace quintarel::writers
