#pragma once

#include "query/DocumentLoader.h"
#include "query/Query.h"
#include "query/RowPosition.h"
#include "query/RunError.h"
#include "xml/XPath.h"
#include "xml/XmlStream.h"
#include "xpath/TreeReads.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quintarel {

// The row expression with every character of code 32 or less removed from both ends.
std::string TrimRowExpression(std::string_view expression);

// The query's expressions, compiled once for a whole run.
struct CompiledQuery {
    xml::XPathExpression rows;
    std::vector<std::optional<xml::XPathExpression>> columns; // none: the row node itself
    std::vector<std::string> columnNames;

    // Which of the query's expressions `expression` (one of the above) is.
    ExpressionRole roleOf(const xml::XPathExpression& expression) const;
    // Every namespace prefix the expressions use, each once, with where it first appears.
    std::vector<std::pair<PrefixUse, const xml::XPathExpression*>> prefixUses() const;
};

// What the query can read of a source's tree (see TreeReads): its trimmed row expression and its
// columns as stored.
TreeReads QueryTreeReads(const Query& query);

// Compiles the trimmed row expression and every column's XPath as stored; the first rejected one
// comes back as the error, by its role.
Expected<CompiledQuery, RunError> CompileQuery(const Query& query);

// Which of the rows a stream reads a position keeps: counted among the rows of the same parent, or
// of the whole source; those kept, when `then` is set, judged again by it.
struct StreamPosition {
    RowPosition place;
    bool acrossTheSource = false;
    std::optional<xml::XPathExpression> then;
};

// How a query is answered while reading: the elements `rows` matches, those that `filter` (when
// set) selects from themselves, and of these the ones at `position` (when set).
struct StreamPlan {
    xml::RowPattern rows;
    std::optional<xml::XPathExpression> filter;
    std::optional<StreamPosition> position;
};

// Set when the query can be answered row by row while reading: the rows are a plain path whose
// predicates look only inside the row and at its ancestors' tags, and so does every column.
std::optional<StreamPlan> PlanStreaming(const CompiledQuery& query);

// Binds each prefix the document declares to its first declaration, and every other prefix the
// query uses to nothing.
void BindPrefixes(xml::XPathEvaluator& evaluator, const CompiledQuery& query, const QueryDocument& source);
// Adds to `declared` the prefixes of the query that the document declares.
void NoteDeclaredPrefixes(const CompiledQuery& query, const QueryDocument& source, std::set<std::string>& declared);
// The error for the first prefix of the query that no source declares, if any.
std::optional<RunError> UndeclaredPrefix(const CompiledQuery& query, const std::set<std::string>& declared);

} // namespace quintarel
