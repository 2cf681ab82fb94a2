#pragma once

#include "TestFiles.h"
#include "query/QueryRun.h"

#include <string>
#include <vector>

namespace quintarel::test {

// Every row as its number text followed by its cells.
using Rows = std::vector<std::vector<std::string>>;

Rows RowsOf(const ResultTable& table);

struct RunOutcome {
    RunReport report;
    Rows rows;
};

// Writes each document to its own file (doc0.xml, doc1.xml, ...) and runs the query over them,
// all checked, in order.
RunOutcome RunOver(const std::vector<std::string>& documents, const std::string& rowExpression,
                   const std::vector<QueryColumn>& columns, const RunOptions& options = {});

// Runs the query and gives its whole outcome as text: the rows, the skipped sources (by file name)
// and the error.
std::string OutcomeText(const Query& query, const RunOptions& options);

// Whether a run may read the query's sources without building their trees.
bool Streams(const Query& query);

// A document of `depth` nested <a> elements.
std::string NestedElements(int depth);

} // namespace quintarel::test
