#include "query/QueryRun.h"

#include <exception>
#include <new>
#include <set>
#include <stdexcept>

namespace quintarel {
namespace {

// What a prefix no document of the run declares is bound to while evaluating a document that
// lacks it: matches nothing, so that another source may still declare it.
constexpr const char* kUnboundPrefixUri = "urn:x-quintarel:undeclared-prefix";
constexpr const char* kUndefinedPrefix = "Undefined namespace prefix";
constexpr std::size_t kRowsBetweenCancelChecks = 256;

template <typename T> std::optional<XPathError> Compile(std::string text, std::optional<T>& target) {
    auto compiled = xml::XPathExpression::Compile(std::move(text));
    if (auto* error = std::get_if<XPathError>(&compiled))
        return std::move(*error);
    target.emplace(std::get<xml::XPathExpression>(std::move(compiled)));
    return std::nullopt;
}

bool Declares(const QueryDocument& source, const std::string& prefix) {
    for (const auto& declaration : source.prefixes)
        if (declaration.first == prefix)
            return true;
    return false;
}

// Binds each prefix the document declares to its first declaration, and every other prefix the
// query uses to nothing.
void BindPrefixes(xml::XPathEvaluator& evaluator, const CompiledQuery& query, const QueryDocument& source) {
    for (const auto& [prefix, uri] : source.prefixes)
        evaluator.bindPrefix(prefix, uri);
    for (const auto& use : query.prefixUses())
        if (!Declares(source, use.first.prefix))
            evaluator.bindPrefix(use.first.prefix, kUnboundPrefixUri);
}

void NoteDeclaredPrefixes(const CompiledQuery& query, const QueryDocument& source, std::set<std::string>& declared) {
    for (const auto& use : query.prefixUses())
        if (Declares(source, use.first.prefix))
            declared.insert(use.first.prefix);
}

std::optional<XPathError> UndeclaredPrefix(const CompiledQuery& query, const std::set<std::string>& declared) {
    for (const auto& [use, expression] : query.prefixUses())
        if (declared.count(use.prefix) == 0)
            return XPathError{kUndefinedPrefix, use.offset, expression->text()};
    return std::nullopt;
}

} // namespace

std::string TrimRowExpression(std::string_view expression) {
    std::size_t begin = 0;
    std::size_t end = expression.size();
    while (begin < end && static_cast<unsigned char>(expression[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(expression[end - 1]) <= 32)
        --end;
    return std::string(expression.substr(begin, end - begin));
}

std::vector<std::pair<PrefixUse, const xml::XPathExpression*>> CompiledQuery::prefixUses() const {
    std::vector<std::pair<PrefixUse, const xml::XPathExpression*>> uses;
    std::set<std::string> seen;
    auto collect = [&](const xml::XPathExpression& expression) {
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

std::optional<XPathError> CompileQuery(const Query& query, std::optional<CompiledQuery>& compiled) {
    compiled.reset();
    std::optional<xml::XPathExpression> rows;
    if (auto error = Compile(TrimRowExpression(query.rowExpression), rows))
        return error;
    std::vector<std::optional<xml::XPathExpression>> columns(query.columns.size());
    for (std::size_t i = 0; i < query.columns.size(); ++i)
        if (!query.columns[i].xpath.empty())
            if (auto error = Compile(query.columns[i].xpath, columns[i]))
                return error;
    compiled.emplace(CompiledQuery{std::move(*rows), std::move(columns)});
    return std::nullopt;
}

std::optional<XPathError> NodeText(xml::XPathEvaluator& evaluator, xml::Node node, const xml::XPathExpression* xpath,
                                   std::string& out) {
    if (!node)
        return std::nullopt;
    if (xpath == nullptr) {
        node.appendText(out);
        return std::nullopt;
    }
    xml::Node first;
    if (auto error = evaluator.selectFirst(*xpath, node, first))
        return error;
    first.appendText(out);
    return std::nullopt;
}

std::optional<XPathError> EvaluateDocument(const CompiledQuery& query, QueryDocument& source, ResultTable& table,
                                           RunProgress* progress, bool& cancelled) {
    xml::XPathEvaluator evaluator(source.document);
    BindPrefixes(evaluator, query, source);
    std::vector<xml::Node> rows;
    if (auto error = evaluator.selectAll(query.rows, source.document.documentNode(), rows))
        return error;
    std::optional<XPathError> failure;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (progress != nullptr && i % kRowsBetweenCancelChecks == 0 && progress->cancelRequested()) {
            cancelled = true;
            return std::nullopt;
        }
        bool complete = table.appendRow([&](std::size_t column, std::string& text) {
            const auto& xpath = query.columns[column];
            failure = NodeText(evaluator, rows[i], xpath ? &*xpath : nullptr, text);
            return !failure;
        });
        if (!complete)
            return failure;
    }
    return std::nullopt;
}

namespace {

RunReport RunInto(const Query& query, ResultTable& table, RunProgress* progress);

} // namespace

RunReport RunQuery(const Query& query, ResultTable& table, RunProgress* progress) {
    RunReport report = RunInto(query, table, progress);
    table.compact();
    return report;
}

namespace {

RunReport RunInto(const Query& query, ResultTable& table, RunProgress* progress) {
    RunReport report;
    table.clear();
    if (query.columns.empty())
        return report;
    std::vector<std::string> names;
    for (const QueryColumn& column : query.columns)
        names.push_back(column.name);
    table.setColumns(std::move(names));

    std::optional<CompiledQuery> compiled;
    if ((report.error = CompileQuery(query, compiled)))
        return report;

    std::vector<std::string> paths;
    if (query.source == SourceChoice::Clipboard) {
        paths.push_back(query.scratchFilePath);
    } else {
        for (const QuerySource& source : query.files)
            if (source.checked)
                paths.push_back(source.path);
    }

    report.sources = paths.size();
    // The scratch file holds the clipboard's text as we wrote it: UTF-8, whatever its declaration says.
    const xml::Decoding decoding =
        query.source == SourceChoice::Clipboard ? xml::Decoding::Utf8 : xml::Decoding::ByDeclaration;
    std::set<std::string> declaredPrefixes;
    bool evaluatedAny = false;
    try {
        QueryDocument document;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (progress != nullptr) {
                if (progress->cancelRequested()) {
                    report.cancelled = true;
                    return report;
                }
                progress->sourceStarted(i, paths.size(), paths[i]);
            }
            LoadFailure failure;
            if (!LoadDocument(&document, paths[i], &failure, decoding)) {
                report.skipped.push_back({paths[i], failure.describe()});
            } else {
                evaluatedAny = true;
                NoteDeclaredPrefixes(*compiled, document, declaredPrefixes);
                report.error = EvaluateDocument(*compiled, document, table, progress, report.cancelled);
                document.document.clear(); // memory follows the largest source, not the sum
                if (report.error || report.cancelled)
                    return report;
            }
            if (progress != nullptr)
                progress->sourcesDone(i + 1, paths.size());
        }
    } catch (const std::bad_alloc&) {
        report.error = XPathError{"Not enough memory for the result", std::nullopt, {}};
        return report;
    } catch (const std::length_error& error) {
        report.error = XPathError{error.what(), std::nullopt, {}};
        return report;
    }
    if (evaluatedAny)
        report.error = UndeclaredPrefix(*compiled, declaredPrefixes);
    return report;
}

} // namespace

} // namespace quintarel
