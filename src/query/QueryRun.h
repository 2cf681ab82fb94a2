#pragma once

#include "query/DocumentLoader.h"
#include "query/Query.h"
#include "query/ResultTable.h"
#include "query/RowReceiver.h"
#include "query/XPath.h"
#include "query/XPathError.h"
#include "query/XmlStream.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

// A source the run could not evaluate, and why ("file not found", "not well-formed (line 3, ...").
struct SkippedSource {
    std::string path;
    std::string reason;
};

struct RunReport {
    std::size_t sources = 0; // the sources the run took up (checked files, or the scratch file)
    std::vector<SkippedSource> skipped;
    std::optional<XPathError> error; // set when an expression was rejected; the run stopped there
    bool cancelled = false;
};

// What a run tells while it works and how it is asked to stop; read and set from any thread.
class RunControl {
public:
    // Asks the run to stop: reads, the steps between rows and XPath evaluations under way.
    void requestCancel();
    bool cancelRequested() const { return cancel_.load(); }
    // For a read of the run's sources.
    xml::ReadControl readControl();

    std::atomic<std::size_t> sourcesDone{0};
    std::atomic<std::size_t> sourcesTotal{0};
    std::atomic<std::size_t> rows{0}; // rows found so far, on every thread
    // The row nodes selected in loaded documents and those of them evaluated: after the reading,
    // the work that is left.
    std::atomic<std::size_t> rowNodesSelected{0};
    std::atomic<std::size_t> rowNodesEvaluated{0};
    std::atomic<std::uint64_t> bytesRead{0};
    std::atomic<std::uint64_t> bytesTotal{0};

    std::string currentSource() const;
    void setCurrentSource(std::string path);

private:
    std::atomic<bool> cancel_{false};
    std::stop_source stop_;
    mutable std::mutex mutex_;
    std::string currentSource_;
};

// Points of a run where a test may make it fail.
enum class RunStage { SourceStart, Merge, ThreadStart };

struct RunOptions {
    // When a source is read without building its tree, as the query allows.
    enum class Streaming { Never, BigSources, Always };
    RunOptions() = default;
    RunOptions(unsigned threadCount, Streaming streamingChoice) : threads(threadCount), streaming(streamingChoice) {}

    unsigned threads = 0; // sources evaluated at once; 0: one per core
    Streaming streaming = Streaming::BigSources;
    xml::ReadOptions read;     // what a source's parse may read besides the source
    bool concatenated = false; // each source may hold documents back to back; each is loaded whole
    // The most text one result column may hold; tests make it small.
    std::uint64_t columnTextLimit = ResultTable::kMaxColumnText;
    // The bytes of rows a source evaluated ahead of the merge may hold before it waits; tests make it small.
    std::size_t rowsAheadLimit = std::size_t{8} << 20;
    // For tests: called at each stage (with the source's index in the run) and may throw there.
    std::function<void(RunStage, std::size_t)> faultHook;
};

// The error that ends a run for a failure that is not an expression's.
XPathError RunError(const Error& error);
// The same for an exception thrown inside a run: not enough memory, a result too large for the
// table, or anything else.
XPathError RunFailure(std::exception_ptr failure);

// The row expression with every character of code 32 or less removed from both ends.
std::string TrimRowExpression(std::string_view expression);

// The query's expressions, compiled once for a whole run.
struct CompiledQuery {
    xml::XPathExpression rows;
    std::vector<std::optional<xml::XPathExpression>> columns; // none: the row node itself

    // Every namespace prefix the expressions use, each once, with where it first appears.
    std::vector<std::pair<PrefixUse, const xml::XPathExpression*>> prefixUses() const;
};

// Compiles the trimmed row expression and every column's XPath as stored; the first rejected one
// comes back as the error.
Expected<CompiledQuery, XPathError> CompileQuery(const Query& query);

// Binds each prefix the document declares to its first declaration, and every other prefix the
// query uses to nothing.
void BindPrefixes(xml::XPathEvaluator& evaluator, const CompiledQuery& query, const QueryDocument& source);

// Appends to `out` the text of `node`, or of the first node `xpath` selects from it (nothing when
// there is none), or the string, number or boolean `xpath` yields as XPath's string() writes it;
// no xpath means the node itself.
XPathStatus NodeText(xml::XPathEvaluator& evaluator, xml::Node node, const xml::XPathExpression* xpath,
                     std::string& out);

// How a query is answered while reading: the elements `rows` matches, those that `filter` (when
// set) selects from themselves.
struct StreamPlan {
    xml::RowPattern rows;
    std::optional<xml::XPathExpression> filter;
};

// Set when the query can be answered row by row while reading: the rows are a plain path whose
// predicates look only inside the row and no column looks outside its row.
std::optional<StreamPlan> PlanStreaming(const CompiledQuery& query);

// Appends a numbered row to `table` for every node the row expression selects in the document, in
// document order. Stops at the first rejected evaluation, or when `control` asks to cancel.
enum class Evaluated { Complete, Cancelled };
Expected<Evaluated, XPathError> EvaluateDocument(const CompiledQuery& query, QueryDocument& source, ResultTable& table,
                                                 RunControl* control);

// Runs the query over its sources into `table` (emptied first): the checked files in list order,
// or the scratch file. With no columns the table stays without columns and rows. Sources that
// cannot be loaded are listed in the report and add no rows; a rejected expression ends the run
// with its error (rows of the sources before it stay). Sources are evaluated on several threads
// and, when the query allows, streamed; the rows, their order and numbers, the skipped list and
// the error are always those of one source after the other.
RunReport RunQuery(const Query& query, ResultTable& table, RunControl* control = nullptr,
                   const RunOptions& options = {});

// The same run with its rows handed to `receiver` as they are found, a streamed source's in pieces
// while it is read, so that a receiver which passes them on needs no memory for the whole result.
// Nothing is handed over when the query has no columns. An exception from the receiver ends the run
// with its error.
RunReport RunQuery(const Query& query, RowReceiver& receiver, RunControl* control = nullptr,
                   const RunOptions& options = {});

} // namespace quintarel
