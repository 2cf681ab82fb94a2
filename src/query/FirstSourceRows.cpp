/*
 * Finds the source a run would read first and evaluates the row expression alone against it.
 * FirstSourceOf picks the path and decoding; SelectRows then compiles, weighs the tree, loads,
 * binds prefixes and selects, returning at the first step that fails. A rejected expression is
 * thus reported before the source is touched.
 */
#include "query/FirstSourceRows.h"

#include "query/TreeMemory.h"
#include "xml/HtmlSources.h"

namespace quintarel {
namespace {

Error::Kind KindOf(LoadFailure::Kind kind) {
    switch (kind) {
    case LoadFailure::Kind::Missing:
        return Error::Kind::Missing;
    case LoadFailure::Kind::Unreadable:
        return Error::Kind::Unreadable;
    case LoadFailure::Kind::LimitExceeded:
        return Error::Kind::Limit;
    case LoadFailure::Kind::OutOfMemory:
        return Error::Kind::Memory;
    case LoadFailure::Kind::NotWellFormed:
        break;
    }
    return Error::Kind::Parse;
}

} // namespace

std::optional<FirstSource> FirstSourceOf(const Query& query) {
    // The scratch file holds the clipboard's text as we wrote it: UTF-8, whatever its declaration says.
    if (query.source == SourceChoice::Clipboard)
        return FirstSource{query.scratchFilePath, xml::Decoding::Utf8};
    for (const QuerySource& file : query.files)
        if (file.checked)
            return FirstSource{file.path, xml::DecodingByName(file.path)};
    return std::nullopt;
}

Expected<SelectedRows, XPathError> SelectRows(const Query& query, const FirstSource& source, std::stop_token stop,
                                              std::optional<std::uint64_t> memoryAvailable) {
    auto rows = xml::XPathExpression::Compile(TrimRowExpression(query.rowExpression));
    if (!rows)
        return std::move(rows).error();
    // Weighed before loading, so that a document whose tree would not fit is turned down without
    // being parsed.
    if (auto tooBig = WeighFileTree(source.path, memoryAvailable))
        return XPathError{std::move(*tooBig), std::nullopt, "", Error::Kind::Memory};
    xml::ReadControl control;
    control.stop = stop;
    auto loaded = LoadDocument(source.path, source.decoding, control);
    // Asked before the load's own result is looked at, so that a load that fails after a stop is
    // reported as Cancelled and not as a bad source.
    if (stop.stop_requested())
        return XPathError{"", std::nullopt, "", Error::Kind::Cancelled};
    if (!loaded)
        return XPathError{loaded.error().describe(), std::nullopt, "", KindOf(loaded.error().kind)};
    SelectedRows selected{std::move(loaded).value(), {}};
    // With no columns, prefixUses() sees the row expression alone, so BindPrefixes has no column
    // prefixes to add.
    const CompiledQuery compiled{std::move(rows).value(), {}, {}};
    xml::XPathEvaluator evaluator(selected.source.document);
    BindPrefixes(evaluator, compiled, selected.source);
    auto nodes = evaluator.selectAll(compiled.rows, selected.source.document.documentNode());
    if (!nodes)
        return std::move(nodes).error();
    selected.rows = std::move(nodes).value();
    return selected;
}

} // namespace quintarel
