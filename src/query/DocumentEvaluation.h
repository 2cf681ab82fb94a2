#pragma once

#include "query/QueryPlan.h"
#include "query/ResultTable.h"
#include "query/RunControl.h"
#include "query/RunError.h"

#include <string>

namespace quintarel {

// Appends to `out` the text of `node`, or of the first node `xpath` selects from it (nothing when
// there is none), or the string, number or boolean `xpath` yields as XPath's string() writes it;
// no xpath means the node itself.
XPathStatus NodeText(xml::XPathEvaluator& evaluator, xml::Node node, const xml::XPathExpression* xpath,
                     std::string& out);

// Appends the row's cells to `table`; the error of the first column that fails, by its role.
Expected<void, RunError> AppendRow(const CompiledQuery& query, xml::XPathEvaluator& evaluator, xml::Node row,
                                   ResultTable& table);

// Whether an evaluation stopped because its run was asked to stop.
bool IsCancel(const RunError& error);

// Appends a numbered row to `table` for every node the row expression selects in the document, in
// document order. Stops at the first rejected evaluation (its error names the expression by its
// role), or when `control` asks to cancel.
enum class Evaluated { Complete, Cancelled };
Expected<Evaluated, RunError> EvaluateDocument(const CompiledQuery& query, QueryDocument& source, ResultTable& table,
                                               RunControl* control);

} // namespace quintarel
