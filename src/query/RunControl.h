#pragma once

#include "query/ResultTable.h"
#include "query/RunError.h"
#include "xml/ReadControl.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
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
    std::optional<RunError> error; // set when an error (a rejected expression, ...) stopped the run there
    bool cancelled = false;
};

// What a run tells while it works and how it is asked to stop; read and set from any thread.
class RunControl {
public:
    // Asks the run to stop: reads, the steps between rows and XPath evaluations under way.
    void requestCancel() { stop_.request_stop(); }
    bool cancelRequested() const { return stop_.stop_requested(); }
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
    std::stop_source stop_;
    mutable std::mutex mutex_;
    std::string currentSource_;
};

// Points of a run where a test may make it fail or watch it.
enum class RunStage {
    SourceStart,
    SourceStreamed, // read row by row, without its tree
    SourceLoaded,   // built as a tree, also after its reading as a stream gave up

    Merge,
    ThreadStart,
    WaitingForMerge, // a source ahead of the merge, or the next one to start, waits for it to catch up
    PartStart,       // a part of a source read in parts starts (with the part's number, from 0)
    SplitGivenUp,    // a source read in parts is read again on one thread (with the source's index)
};

struct RunOptions {
    // When a source is read without building its tree, as the query allows.
    enum class Streaming { Never, BigSources, Always };
    RunOptions() = default;
    RunOptions(unsigned threadCount, Streaming streamingChoice) : threads(threadCount), streaming(streamingChoice) {}

    unsigned threads = 0; // sources evaluated at once; 0: one per core
    Streaming streaming = Streaming::BigSources;
    xml::ReadOptions read;     // what a source's parse may read besides the source
    bool concatenated = false; // each source may hold documents back to back; each is loaded whole
    bool html = false; // every source is an HTML page, not only those named so (xml::HasHtmlName); never streamed
    // The most text one result column may hold; tests make it small.
    std::uint64_t columnTextLimit = ResultTable::kMaxColumnText;
    // The bytes of rows a source evaluated ahead of the merge may hold before it waits; tests make it small.
    std::size_t rowsAheadLimit = std::size_t{8} << 20;
    // The memory a source's tree may take; none: what the system has available (see WeighTree). Tests set it.
    std::optional<std::uint64_t> memoryAvailable;
    // For tests: every source the run streams is read in parts of about this many bytes, whatever
    // its size; 0: big sources only, in parts of the run's own size.
    std::uint64_t partBytes = 0;
    // For tests: called at each stage (with the source's index in the run) and may throw there.
    std::function<void(RunStage, std::size_t)> faultHook;
};

} // namespace quintarel
