/*
 * Runs a compiled query over one document: the row expression picks the nodes, and each node
 * becomes a table row with one evaluation per column. Errors travel upwards as RunError with the
 * role of the expression that failed. A requested stop can surface as such an error in the middle
 * of an evaluation, and EvaluateDocument turns it into the ordinary result Cancelled.
 */
#include "query/DocumentEvaluation.h"

#include <utility>

namespace quintarel {

XPathStatus NodeText(xml::XPathEvaluator& evaluator, xml::Node node, const xml::XPathExpression* xpath,
                     std::string& out) {
    // No node is a success that appends nothing, which leaves the cell empty.
    if (!node)
        return {};
    if (xpath == nullptr) {
        node.appendText(out);
        return {};
    }
    return evaluator.appendValue(*xpath, node, out);
}

Expected<void, RunError> AppendRow(const CompiledQuery& query, xml::XPathEvaluator& evaluator, xml::Node row,
                                   ResultTable& table) {
    // The callback can answer only true or false, so the error itself leaves through this
    // variable.
    std::optional<RunError> failure;
    table.appendRow([&](std::size_t column, std::string& text) {
        const auto& xpath = query.columns[column];
        auto status = NodeText(evaluator, row, xpath ? &*xpath : nullptr, text);
        // Dereferencing xpath is sound here because NodeText cannot fail without an expression.
        if (!status)
            failure = RunError::InExpression(std::move(status).error(), query.roleOf(*xpath));
        return status.ok();
    });
    if (failure)
        return std::move(*failure);
    return {};
}

bool IsCancel(const RunError& error) {
    return error.kind == RunError::Kind::Cancelled;
}

Expected<Evaluated, RunError> EvaluateDocument(const CompiledQuery& query, QueryDocument& source, ResultTable& table,
                                               RunControl* control) {
    xml::XPathEvaluator evaluator(source.document);
    // Set before the first evaluation, so that a slow row expression can be interrupted too and
    // not just the loop between rows.
    if (control != nullptr)
        evaluator.stopWhen(control->readControl().stop);
    BindPrefixes(evaluator, query, source);
    auto rows = evaluator.selectAll(query.rows, source.document.documentNode());
    if (!rows) {
        auto failure = RunError::InExpression(std::move(rows).error(), ExpressionRole::Rows());
        return IsCancel(failure) ? Evaluated::Cancelled : Expected<Evaluated, RunError>(std::move(failure));
    }
    // All row nodes are selected before the first is evaluated, so the total is known early: with
    // 500 nodes, progress after three rows is 3 of 500. The counters are added to, not set, and
    // relaxed order suffices because they guard no other data.
    if (control != nullptr)
        control->rowNodesSelected.fetch_add(rows->size(), std::memory_order_relaxed);
    for (xml::Node row : *rows) {
        // Rows already appended stay in the table when the run stops here.
        if (control != nullptr && control->cancelRequested())
            return Evaluated::Cancelled;
        if (auto appended = AppendRow(query, evaluator, row, table); !appended)
            return IsCancel(appended.error()) ? Evaluated::Cancelled
                                              : Expected<Evaluated, RunError>(std::move(appended).error());
        if (control != nullptr) {
            control->rows.fetch_add(1, std::memory_order_relaxed);
            control->rowNodesEvaluated.fetch_add(1, std::memory_order_relaxed);
        }
    }
    return Evaluated::Complete;
}

} // namespace quintarel
