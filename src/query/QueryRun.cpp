/*
 * Runs a query from start to end: compiles it, lists the sources, settles threads and decoding in
 * a RunPlan, and lets a Merger pass the rows to a receiver in list order. Both RunQuery overloads
 * go through RunInto; the one that fills a table puts a TableReceiver in between. Exceptions that
 * reach RunQuery become the report's error.
 */
#include "query/QueryRun.h"

#include "common/UsableCores.h"
#include "query/ParallelRun.h"
#include "query/SourceEvaluation.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

namespace quintarel {
namespace {

std::vector<std::string> ColumnNames(const Query& query) {
    std::vector<std::string> names;
    for (const QueryColumn& column : query.columns)
        names.push_back(column.name);
    return names;
}

// Whether the run may stream a source: the reader has no way to keep entity expansion bounded once
// the size limits are lifted.
bool Streams(const RunOptions& options) {
    return options.streaming != RunOptions::Streaming::Never && !options.read.huge;
}

RunReport RunInto(const Query& query, RowReceiver& receiver, RunControl* control, const RunOptions& options) {
    RunReport report;
    // Without columns nothing is compiled or read, so even a faulty row expression gives an empty
    // report without an error.
    if (query.columns.empty())
        return report;

    auto compiled = CompileQuery(query);
    if (!compiled) {
        report.error = std::move(compiled).error();
        return report;
    }

    std::vector<std::string> paths;
    std::map<std::string, std::string> documentUris;
    if (query.source == SourceChoice::Clipboard) {
        paths.push_back(query.scratchFilePath);
    } else {
        for (const QuerySource& source : query.files)
            if (source.checked) {
                paths.push_back(source.path);
                // A path listed twice is read twice, but emplace keeps the URI of its first
                // checked entry that has one.
                if (!source.documentUri.empty())
                    documentUris.emplace(source.path, source.documentUri);
            }
    }
    report.sources = paths.size();
    if (control != nullptr) {
        control->sourcesTotal = paths.size();
        std::uint64_t bytes = 0;
        for (const std::string& path : paths) {
            std::error_code error;
            const auto size = std::filesystem::file_size(path, error);
            // On an error file_size returns the largest value of its type, which would wrap the
            // sum; such a source counts as 0 and fails, if it does, when it is read.
            bytes += error ? 0 : size;
        }
        control->bytesTotal = bytes;
    }

    const unsigned cores = std::max(1u, options.threads != 0 ? options.threads : UsableCores());
    // No more threads than sources, and at least one even when no file is checked, which also
    // keeps the division below from dividing by zero. With 8 cores and 3 sources there are 3
    // threads, and the plan gets 8 / 3 = 2 as each one's share.
    const auto threads = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(cores, paths.size())));
    // The scratch file holds the clipboard's text as we wrote it: UTF-8, whatever its declaration says.
    const RunPlan plan{*compiled,
                       ColumnNames(query),
                       Streams(options) ? PlanStreaming(*compiled) : std::nullopt,
                       options.streaming == RunOptions::Streaming::Always,
                       query.source == SourceChoice::Clipboard ? xml::Decoding::Utf8
                       : options.html                          ? xml::Decoding::Html
                                                               : xml::Decoding::ByDeclaration,
                       query.source == SourceChoice::Clipboard,
                       std::move(documentUris),
                       control,
                       options,
                       cores / threads,
                       std::make_shared<const TreeReads>(QueryTreeReads(query))};
    Merger merger(receiver, report, control);
    if (threads <= 1)
        EvaluateOneByOne(plan, paths, merger);
    else
        EvaluateInParallel(plan, paths, threads, merger);
    // EvaluateOneByOne returns on a cancellation before a source without telling the merger, so
    // the report may not show it yet.
    if (Cancelled(control))
        report.cancelled = true;
    // Judged only after a run to the end, as a source not reached might have declared the prefix.
    // If every source was skipped, nothing was evaluated and the prefix is not blamed.
    if (!report.error && !report.cancelled && merger.evaluatedAny())
        report.error = UndeclaredPrefix(*compiled, merger.declaredPrefixes());
    return report;
}

// Gathers the rows into a table: a source's pieces apart until it is kept.
class TableReceiver : public RowReceiver {
public:
    explicit TableReceiver(ResultTable& table) : table_(table) {}

    void takeRows(ResultTable&& rows) override { pending_.appendTable(std::move(rows)); }
    void settle(RowsFate fate) override {
        // Rows of a source that ended in an error are kept too: only Withdrawn drops them. If two
        // pieces are pending and the source is withdrawn, the table stays as it was.
        if (fate != RowsFate::Withdrawn)
            table_.appendTable(std::move(pending_));
        // Starts the next source on a fresh table, since the old one was either moved from or
        // holds withdrawn rows.
        pending_ = ResultTable();
    }

private:
    ResultTable& table_;
    ResultTable pending_;
};

// To be called inside a catch block, where there is a current exception to turn into the error.
// The report starts anew, so its count of sources is lost.
RunReport RunFailed() {
    RunReport report;
    report.error = RunError::FromException(std::current_exception());
    return report;
}

} // namespace

RunReport RunQuery(const Query& query, ResultTable& table, RunControl* control, const RunOptions& options) {
    try {
        // Cleared before anything can fail, so rows of an earlier run do not remain beside a new
        // error.
        table.clear();
        if (!query.columns.empty()) {
            // The columns and the text limit are set before the receiver appends its first rows.
            table.setColumns(ColumnNames(query));
            table.setTextLimit(options.columnTextLimit);
        }
        TableReceiver receiver(table);
        RunReport report = RunInto(query, receiver, control, options);
        table.compact();
        return report;
    } catch (...) {
        return RunFailed();
    }
}

RunReport RunQuery(const Query& query, RowReceiver& receiver, RunControl* control, const RunOptions& options) {
    try {
        return RunInto(query, receiver, control, options);
    } catch (...) {
        return RunFailed();
    }
}

} // namespace quintarel
