#pragma once

// How a run evaluates one source: loaded whole, documents back to back, or streamed while it is
// read, falling back to the tree where only the tree can tell.

#include "query/QueryPlan.h"
#include "query/ResultTable.h"
#include "query/RunControl.h"
#include "query/RunError.h"
#include "xml/HtmlSources.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quintarel {

// What document-uri() gives for the nodes of the scratch file.
inline constexpr const char* kClipboardSourceName = "Clipboard";

// Where a streamed source's rows go while it is read, piece by piece.
class SourceRows {
public:
    virtual ~SourceRows() = default;
    // Hands on a piece; false when the run no longer wants this source's rows.
    virtual bool hand(ResultTable&& piece) = 0;
    // Takes back every piece handed on: the source is read again another way.
    virtual void withdraw() = 0;
};

// What one source gave: its rows (numbered from 1; those not handed on yet when it streams), or why
// it was skipped, or the error that ends the run, and the prefixes it declares.
struct SourceOutcome {
    ResultTable rows;
    std::optional<SkippedSource> skipped;
    std::optional<RunError> error;
    std::set<std::string> declaredPrefixes;
    bool cancelled = false;
    bool keepsRowsWhenSkipped = false; // the rows of the documents before the one that failed
};

// Everything the sources of one run share.
struct RunPlan {
    const CompiledQuery& query;
    std::vector<std::string> columnNames;
    std::optional<StreamPlan> stream; // set when the query allows streaming
    bool streamEverySource;           // also the small ones
    xml::Decoding decoding;
    bool fromClipboard;                              // the scratch file, named after the clipboard
    std::map<std::string, std::string> documentUris; // of the sources named otherwise than by their path
    RunControl* control;
    const RunOptions& options;
    unsigned threadsPerSource;                   // the threads one source may be read on in parts
    std::shared_ptr<const TreeReads> reads = {}; // what the query can read of a source's tree

    void reach(RunStage stage, std::size_t source) const {
        if (options.faultHook)
            options.faultHook(stage, source);
    }
    // How the source is read: an HTML page as one, whatever the query would allow.
    xml::Decoding decodingOf(const std::string& path) const {
        return decoding == xml::Decoding::ByDeclaration ? xml::DecodingByName(path) : decoding;
    }
    // What document-uri() gives for the source's nodes.
    std::string sourceName(const std::string& path) const {
        if (fromClipboard)
            return kClipboardSourceName;
        const auto named = documentUris.find(path);
        return named != documentUris.end() ? named->second : path;
    }
    // What a read of a source reports, listens to and may read.
    xml::ReadControl readControl() const {
        xml::ReadControl read = control != nullptr ? control->readControl() : xml::ReadControl{};
        read.options = options.read;
        read.options.reads = reads;
        read.threads = threadsPerSource;
        return read;
    }
    ResultTable emptyTable() const {
        ResultTable table;
        table.setColumns(columnNames);
        table.setTextLimit(options.columnTextLimit);
        return table;
    }
};

// Whether the run has been asked to stop.
inline bool Cancelled(const RunControl* control) {
    return control != nullptr && control->cancelRequested();
}

// Evaluates the source at `path`, the `index`th of the run: loaded whole, or streamed (its rows
// handed on in pieces through `handed`) when the plan allows. Whatever it throws becomes its error.
SourceOutcome EvaluateSource(const RunPlan& plan, const std::string& path, std::size_t index, SourceRows& handed);

} // namespace quintarel
