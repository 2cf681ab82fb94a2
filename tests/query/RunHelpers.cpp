/*
 * Runs queries for the tests and turns what they give into plain strings that can be compared.
 * Both ways of running go through RunQuery and then RowsOf, which copies the table's cells, so the
 * results outlive the table.
 */
#include "query/RunHelpers.h"

namespace quintarel::test {

Rows RowsOf(const ResultTable& table) {
    Rows rows;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        // The row number comes first, so column 0 of the table lands at index 1 of the line.
        std::vector<std::string> line{table.rowNumberText(row)};
        for (std::size_t column = 0; column < table.columnCount(); ++column)
            line.emplace_back(table.cell(row, column));
        rows.push_back(std::move(line));
    }
    return rows;
}

RunOutcome RunOver(const std::vector<std::string>& documents, const std::string& rowExpression,
                   const std::vector<QueryColumn>& columns, const RunOptions& options) {
    // Must live until RunQuery has read the files written into it.
    TempDir folder;
    Query query;
    query.rowExpression = rowExpression;
    query.columns = columns;
    for (std::size_t i = 0; i < documents.size(); ++i)
        query.files.push_back({folder.write("doc" + std::to_string(i) + ".xml", documents[i]).string(), true});
    ResultTable table;
    RunOutcome outcome;
    outcome.report = RunQuery(query, table, nullptr, options);
    outcome.rows = RowsOf(table);
    return outcome;
}

std::string OutcomeText(const Query& query, const RunOptions& options) {
    ResultTable table;
    RunReport report = RunQuery(query, table, nullptr, options);
    std::string text;
    for (const auto& row : RowsOf(table)) {
        // A row numbered 1 with the cell "a" becomes "1|a|".
        for (const std::string& cell : row)
            text += cell + "|";
        text += "\n";
    }
    // Only the file name is told, so the text does not depend on the folder.
    for (const SkippedSource& skipped : report.skipped)
        text += "skipped " + std::filesystem::path(skipped.path).filename().string() + ": " + skipped.reason + "\n";
    if (report.error)
        text += "error " + report.error->describe() + "\n";
    return text;
}

bool Streams(const Query& query) {
    auto compiled = CompileQuery(query);
    // A query that does not compile counts as not streaming.
    return compiled && PlanStreaming(*compiled).has_value();
}

std::string NestedElements(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

} // namespace quintarel::test
