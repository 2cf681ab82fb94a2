/*
 * Turns a query's text into compiled expressions, settles how namespace prefixes are bound, and
 * works out whether the query can be answered while reading. CompileQuery comes first, and the
 * rest works on its result. BindPrefixes serves one document at a time, while NoteDeclaredPrefixes
 * gathers over the documents what UndeclaredPrefix judges at the end, so a prefix missing from one
 * source is no error if another declares it.
 */
#include "query/QueryPlan.h"

#include "query/RowPredicates.h"

#include <utility>

namespace quintarel {
namespace {

// What a prefix no document of the run declares is bound to while evaluating a document that
// lacks it: matches nothing, so that another source may still declare it.
constexpr const char* kUnboundPrefixUri = "urn:x-quintarel:undeclared-prefix";
constexpr const char* kUndefinedPrefix = "Undefined namespace prefix";

bool Declares(const QueryDocument& source, const std::string& prefix) {
    for (const auto& declaration : source.prefixes)
        if (declaration.first == prefix)
            return true;
    return false;
}

// The row itself, kept when the predicates hold; alone in its set, its position is 1.
std::optional<xml::XPathExpression> RowFilter(const std::vector<std::string>& predicates) {
    // Predicates "@a" and "b" give "self::node()[@a][b]", evaluated with the row as context. A
    // filter that does not compile gives none, which makes PlanStreaming give up streaming rather
    // than report an error.
    std::string filter = "self::node()";
    for (const std::string& predicate : predicates)
        filter += "[" + predicate + "]";
    auto compiled = xml::XPathExpression::Compile(std::move(filter));
    if (!compiled)
        return std::nullopt;
    return std::move(compiled).value();
}

} // namespace

void BindPrefixes(xml::XPathEvaluator& evaluator, const CompiledQuery& query, const QueryDocument& source) {
    for (const auto& [prefix, uri] : source.prefixes)
        evaluator.bindPrefix(prefix, uri);
    // Only the prefixes the document lacks are bound here, so its own declarations stand.
    for (const auto& use : query.prefixUses())
        if (!Declares(source, use.first.prefix))
            evaluator.bindPrefix(use.first.prefix, kUnboundPrefixUri);
}

void NoteDeclaredPrefixes(const CompiledQuery& query, const QueryDocument& source, std::set<std::string>& declared) {
    for (const auto& use : query.prefixUses())
        if (Declares(source, use.first.prefix))
            declared.insert(use.first.prefix);
}

std::optional<RunError> UndeclaredPrefix(const CompiledQuery& query, const std::set<std::string>& declared) {
    // Goes through the uses in the order of prefixUses(), the row expression before the columns,
    // so the same prefix is reported whichever source was read first.
    for (const auto& [use, expression] : query.prefixUses())
        if (declared.count(use.prefix) == 0)
            return RunError::InExpression(XPathError{kUndefinedPrefix, use.offset, expression->text()},
                                          query.roleOf(*expression));
    return std::nullopt;
}

std::string TrimRowExpression(std::string_view expression) {
    // The casts matter for text beyond ASCII: where char is signed, the bytes of a UTF-8 sequence
    // are negative and would pass as 32 or less. An expression of blanks alone comes back empty.
    std::size_t begin = 0;
    std::size_t end = expression.size();
    while (begin < end && static_cast<unsigned char>(expression[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(expression[end - 1]) <= 32)
        --end;
    return std::string(expression.substr(begin, end - begin));
}

// The pointers lead into this object's own rows and columns, so they hold only while the query
// stays alive and is not moved.
std::vector<std::pair<PrefixUse, const xml::XPathExpression*>> CompiledQuery::prefixUses() const {
    std::vector<std::pair<PrefixUse, const xml::XPathExpression*>> uses;
    std::set<std::string> seen;
    auto collect = [&](const xml::XPathExpression& expression) {
        // insert() reports whether the prefix is new. One used in the rows and again in column 2
        // is listed once, with its offset in the rows.
        for (const PrefixUse& use : expression.prefixes())
            if (seen.insert(use.prefix).second)
                uses.emplace_back(use, &expression);
    };
    collect(rows);
    for (const auto& column : columns)
        if (column)
            collect(*column);
    return uses;
}

// Compares addresses, not text, because two columns may hold the same XPath. A copy of an
// expression would match no column and be taken for the rows.
ExpressionRole CompiledQuery::roleOf(const xml::XPathExpression& expression) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i] && &*columns[i] == &expression)
            return ExpressionRole::Column(i, columnNames[i]);
    return ExpressionRole::Rows();
}

TreeReads QueryTreeReads(const Query& query) {
    std::vector<std::string> columns;
    for (const QueryColumn& column : query.columns)
        columns.push_back(column.xpath);
    return ReadByQuery(TrimRowExpression(query.rowExpression), columns);
}

Expected<CompiledQuery, RunError> CompileQuery(const Query& query) {
    auto rows = xml::XPathExpression::Compile(TrimRowExpression(query.rowExpression));
    if (!rows)
        return RunError::InExpression(std::move(rows).error(), ExpressionRole::Rows());
    // Sized up front so that a column's index here is its index in the query; a column with an
    // empty XPath keeps its slot without an expression.
    std::vector<std::optional<xml::XPathExpression>> columns(query.columns.size());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < query.columns.size(); ++i) {
        names.push_back(query.columns[i].name);
        if (query.columns[i].xpath.empty())
            continue;
        auto column = xml::XPathExpression::Compile(query.columns[i].xpath);
        if (!column)
            return RunError::InExpression(std::move(column).error(), ExpressionRole::Column(i, names[i]));
        columns[i].emplace(std::move(column).value());
    }
    return CompiledQuery{std::move(rows).value(), std::move(columns), std::move(names)};
}

// None is no error here: it says only that the query cannot be answered row by row. Each check
// that fails returns at once, before anything further is compiled.
std::optional<StreamPlan> PlanStreaming(const CompiledQuery& query) {
    // A prefix needs a document's declarations, which may rebind even the prefixes of function modules.
    if (!query.prefixUses().empty() || query.rows.callsPrefixedFunctions())
        return std::nullopt;
    for (const auto& column : query.columns)
        if (column && (!column->readsOnlyAncestorTags() || column->callsPrefixedFunctions()))
            return std::nullopt;
    auto split = SplitStreamableRows(query.rows.text());
    if (!split)
        return std::nullopt;
    auto rows = xml::RowPattern::Compile(split->path);
    if (!rows)
        return std::nullopt;
    StreamPlan plan{std::move(*rows), std::nullopt, std::nullopt};
    if (!split->predicates.empty() && !(plan.filter = RowFilter(split->predicates)))
        return std::nullopt;
    // Predicates before the position and after it are kept apart because the position counts only
    // rows the filter keeps. If the filter keeps the second and third rows of a parent, position 1
    // means the second; when `then` rejects that one, the third does not take its place.
    if (split->position) {
        plan.position.emplace(StreamPosition{*split->position, split->acrossTheSource, std::nullopt});
        if (!split->afterPosition.empty() && !(plan.position->then = RowFilter(split->afterPosition)))
            return std::nullopt;
    }
    return plan;
}

} // namespace quintarel
