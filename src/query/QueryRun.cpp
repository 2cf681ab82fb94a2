#include "query/QueryRun.h"

#include "common/BackgroundTask.h"
#include "query/ConcatenatedDocuments.h"
#include "query/RowPredicates.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

namespace quintarel {
namespace {

// What a prefix no document of the run declares is bound to while evaluating a document that
// lacks it: matches nothing, so that another source may still declare it.
constexpr const char* kUnboundPrefixUri = "urn:x-quintarel:undeclared-prefix";
constexpr const char* kUndefinedPrefix = "Undefined namespace prefix";
constexpr const char* kClipboardSourceName = "Clipboard";

bool Declares(const QueryDocument& source, const std::string& prefix) {
    for (const auto& declaration : source.prefixes)
        if (declaration.first == prefix)
            return true;
    return false;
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

void BindPrefixes(xml::XPathEvaluator& evaluator, const CompiledQuery& query, const QueryDocument& source) {
    for (const auto& [prefix, uri] : source.prefixes)
        evaluator.bindPrefix(prefix, uri);
    for (const auto& use : query.prefixUses())
        if (!Declares(source, use.first.prefix))
            evaluator.bindPrefix(use.first.prefix, kUnboundPrefixUri);
}

XPathError RunError(const Error& error) {
    return XPathError{error.message, std::nullopt, {}, error.kind};
}

XPathError RunFailure(std::exception_ptr failure) {
    return RunError(ErrorFromException(std::move(failure)));
}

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

Expected<CompiledQuery, XPathError> CompileQuery(const Query& query) {
    auto rows = xml::XPathExpression::Compile(TrimRowExpression(query.rowExpression));
    if (!rows)
        return std::move(rows).error();
    std::vector<std::optional<xml::XPathExpression>> columns(query.columns.size());
    for (std::size_t i = 0; i < query.columns.size(); ++i) {
        if (query.columns[i].xpath.empty())
            continue;
        auto column = xml::XPathExpression::Compile(query.columns[i].xpath);
        if (!column)
            return std::move(column).error();
        columns[i].emplace(std::move(column).value());
    }
    return CompiledQuery{std::move(rows).value(), std::move(columns)};
}

XPathStatus NodeText(xml::XPathEvaluator& evaluator, xml::Node node, const xml::XPathExpression* xpath,
                     std::string& out) {
    if (!node)
        return {};
    if (xpath == nullptr) {
        node.appendText(out);
        return {};
    }
    return evaluator.appendValue(*xpath, node, out);
}

namespace {

XPathStatus AppendRow(const CompiledQuery& query, xml::XPathEvaluator& evaluator, xml::Node row, ResultTable& table) {
    XPathStatus status;
    table.appendRow([&](std::size_t column, std::string& text) {
        const auto& xpath = query.columns[column];
        status = NodeText(evaluator, row, xpath ? &*xpath : nullptr, text);
        return status.ok();
    });
    return status;
}

bool IsCancel(const XPathError& error) {
    return error.kind == Error::Kind::Cancelled;
}

} // namespace

Expected<Evaluated, XPathError> EvaluateDocument(const CompiledQuery& query, QueryDocument& source, ResultTable& table,
                                                 RunControl* control) {
    xml::XPathEvaluator evaluator(source.document);
    if (control != nullptr)
        evaluator.stopWhen(control->readControl().stop);
    BindPrefixes(evaluator, query, source);
    auto rows = evaluator.selectAll(query.rows, source.document.documentNode());
    if (!rows)
        return IsCancel(rows.error()) ? Evaluated::Cancelled : Expected<Evaluated, XPathError>(std::move(rows).error());
    if (control != nullptr)
        control->rowNodesSelected.fetch_add(rows->size(), std::memory_order_relaxed);
    for (xml::Node row : *rows) {
        if (control != nullptr && control->cancelRequested())
            return Evaluated::Cancelled;
        if (auto appended = AppendRow(query, evaluator, row, table); !appended)
            return IsCancel(appended.error()) ? Evaluated::Cancelled
                                              : Expected<Evaluated, XPathError>(std::move(appended).error());
        if (control != nullptr) {
            control->rows.fetch_add(1, std::memory_order_relaxed);
            control->rowNodesEvaluated.fetch_add(1, std::memory_order_relaxed);
        }
    }
    return Evaluated::Complete;
}

std::optional<StreamPlan> PlanStreaming(const CompiledQuery& query) {
    // A prefix needs a document's declarations, which may rebind even the prefixes of function modules.
    if (!query.prefixUses().empty() || query.rows.callsPrefixedFunctions())
        return std::nullopt;
    for (const auto& column : query.columns)
        if (column && (!column->staysInside() || column->callsPrefixedFunctions()))
            return std::nullopt;
    auto split = SplitStreamableRows(query.rows.text());
    if (!split)
        return std::nullopt;
    auto rows = xml::RowPattern::Compile(split->path);
    if (!rows)
        return std::nullopt;
    StreamPlan plan{std::move(*rows), std::nullopt};
    if (!split->predicates.empty()) {
        // The row itself, kept when its predicates hold; alone in its set, its position is 1.
        std::string filter = "self::node()";
        for (const std::string& predicate : split->predicates)
            filter += "[" + predicate + "]";
        auto compiled = xml::XPathExpression::Compile(std::move(filter));
        if (!compiled)
            return std::nullopt;
        plan.filter.emplace(std::move(compiled).value());
    }
    return plan;
}

void RunControl::requestCancel() {
    cancel_ = true;
    stop_.request_stop();
}

xml::ReadControl RunControl::readControl() {
    return {&cancel_, &bytesRead, stop_.get_token()};
}

std::string RunControl::currentSource() const {
    std::lock_guard lock(mutex_);
    return currentSource_;
}

void RunControl::setCurrentSource(std::string path) {
    std::lock_guard lock(mutex_);
    currentSource_ = std::move(path);
}

namespace {

// Where a streamed source's rows go while it is read, piece by piece.
class SourceRows {
public:
    virtual ~SourceRows() = default;
    // Hands on a piece; false when the run no longer wants this source's rows.
    virtual bool hand(ResultTable&& piece) = 0;
    // Takes back every piece handed on: the source is read again another way.
    virtual void withdraw() = 0;
};

// A streamed source hands its rows on in pieces of about this size, so that they can be written
// while it is read.
constexpr std::size_t kPieceRows = 4096;
constexpr std::size_t kPieceTextBytes = 1 << 20;

bool PieceIsFull(const ResultTable& rows) {
    return rows.rowCount() >= kPieceRows || rows.textBytes() >= kPieceTextBytes;
}

// What one source gave: its rows (numbered from 1; those not handed on yet when it streams), or why
// it was skipped, or the error that ends the run, and the prefixes it declares.
struct SourceOutcome {
    ResultTable rows;
    std::optional<SkippedSource> skipped;
    std::optional<XPathError> error;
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

    void reach(RunStage stage, std::size_t source) const {
        if (options.faultHook)
            options.faultHook(stage, source);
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
        return read;
    }
    ResultTable emptyTable() const {
        ResultTable table;
        table.setColumns(columnNames);
        table.setTextLimit(options.columnTextLimit);
        return table;
    }
};

bool Cancelled(const RunControl* control) {
    return control != nullptr && control->cancelRequested();
}

SourceOutcome LoadSource(const RunPlan& plan, const std::string& path) {
    SourceOutcome outcome;
    outcome.rows = plan.emptyTable();
    const xml::ReadControl read = plan.readControl();
    auto document = LoadDocument(path, plan.decoding, read);
    if (!document) {
        if (Cancelled(plan.control))
            outcome.cancelled = true;
        else
            outcome.skipped = SkippedSource{path, document.error().describe()};
        return outcome;
    }
    document->document.setSourceName(plan.sourceName(path));
    NoteDeclaredPrefixes(plan.query, *document, outcome.declaredPrefixes);
    auto evaluated = EvaluateDocument(plan.query, *document, outcome.rows, plan.control);
    if (!evaluated)
        outcome.error = std::move(evaluated).error();
    else
        outcome.cancelled = *evaluated == Evaluated::Cancelled;
    return outcome;
}

// A source of documents back to back: each is loaded and evaluated in turn, its rows numbered on.
// A document that fails skips the rest of the source; the rows before it stay.
SourceOutcome LoadConcatenatedSource(const RunPlan& plan, const std::string& path) {
    SourceOutcome outcome;
    outcome.rows = plan.emptyTable();
    outcome.keepsRowsWhenSkipped = true;
    auto skip = [&](std::string reason) {
        if (Cancelled(plan.control))
            outcome.cancelled = true;
        else
            outcome.skipped = SkippedSource{path, std::move(reason)};
        return outcome;
    };
    auto documents = xml::ConcatenatedDocuments::Open(path, plan.readControl());
    if (!documents)
        return skip(documents.error().describe());
    std::string bytes;
    while (true) {
        auto more = documents->next(bytes);
        if (!more)
            return skip(documents->describe(std::move(more).error()));
        if (!*more)
            return outcome;
        auto document = LoadDocumentBytes(bytes, path, plan.decoding, plan.options.read);
        if (!document)
            return skip(documents->describe(std::move(document).error()));
        document->document.setSourceName(plan.sourceName(path));
        NoteDeclaredPrefixes(plan.query, *document, outcome.declaredPrefixes);
        auto evaluated = EvaluateDocument(plan.query, *document, outcome.rows, plan.control);
        if (!evaluated) {
            outcome.error = std::move(evaluated).error();
            return outcome;
        }
        if (*evaluated == Evaluated::Cancelled) {
            outcome.cancelled = true;
            return outcome;
        }
    }
}

SourceOutcome StreamSource(const RunPlan& plan, const std::string& path, SourceRows& handed) {
    SourceOutcome outcome;
    outcome.rows = plan.emptyTable();
    bool failedAfterFilter = false;
    const xml::ReadControl read = plan.readControl();
    auto streamed = xml::StreamRows(
        path, plan.sourceName(path), plan.decoding, plan.stream->rows,
        [&](xml::XPathEvaluator& evaluator, xml::Node row) {
            if (Cancelled(plan.control))
                return !(outcome.cancelled = true);
            if (plan.stream->filter) {
                auto kept = evaluator.selectFirst(*plan.stream->filter, row);
                if (!kept) {
                    if (IsCancel(kept.error()))
                        return !(outcome.cancelled = true);
                    failedAfterFilter = true;
                    return false;
                }
                if (!*kept)
                    return true;
            }
            if (auto appended = AppendRow(plan.query, evaluator, row, outcome.rows); !appended) {
                if (IsCancel(appended.error()))
                    return !(outcome.cancelled = true);
                failedAfterFilter = plan.stream->filter.has_value();
                outcome.error = std::move(appended).error();
                return false;
            }
            if (plan.control != nullptr)
                plan.control->rows.fetch_add(1, std::memory_order_relaxed);
            if (PieceIsFull(outcome.rows) && !handed.hand(std::exchange(outcome.rows, plan.emptyTable())))
                return !(outcome.cancelled = true);
            return true;
        },
        plan.readControl());
    // The tree judges every row's predicates before any column, so which error comes first, and
    // which rows come before it, are its to tell.
    if (failedAfterFilter && !Cancelled(plan.control)) {
        handed.withdraw();
        return LoadSource(plan, path);
    }
    if (Cancelled(plan.control)) {
        outcome.cancelled = true;
    } else if (!streamed && !outcome.error) {
        // A source that does not read to its end adds no rows, as when it is loaded whole.
        outcome.rows = plan.emptyTable();
        outcome.skipped = SkippedSource{path, streamed.error().describe()};
    }
    return outcome;
}

// Below this size a source's tree costs little memory and builds faster than a reader goes.
constexpr std::uintmax_t kStreamFrom = 4 << 20;

bool WorthStreaming(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return !error && size >= kStreamFrom;
}

SourceOutcome EvaluateSource(const RunPlan& plan, const std::string& path, std::size_t index, SourceRows& handed) {
    if (plan.control != nullptr)
        plan.control->setCurrentSource(path);
    try {
        plan.reach(RunStage::SourceStart, index);
        if (plan.options.concatenated)
            return LoadConcatenatedSource(plan, path);
        return plan.stream && (plan.streamEverySource || WorthStreaming(path)) ? StreamSource(plan, path, handed)
                                                                               : LoadSource(plan, path);
    } catch (...) {
        SourceOutcome outcome;
        outcome.error = RunFailure(std::current_exception());
        return outcome;
    }
}

// Takes the sources' rows and outcomes in list order, whichever thread produced them, and stops at
// the first error or cancellation exactly where a run of one source after the other would have stopped.
class Merger {
public:
    Merger(RowReceiver& receiver, RunReport& report, RunControl* control)
        : receiver_(receiver), report_(report), control_(control) {}

    // A piece of the source under way, or (none) the withdrawal of its pieces so far. Returns false
    // when the run ends here.
    bool takePiece(std::optional<ResultTable> piece) {
        try {
            if (piece)
                receiver_.takeRows(std::move(*piece));
            else
                receiver_.settle(RowsFate::Withdrawn);
            return true;
        } catch (...) {
            report_.error = RunFailure(std::current_exception());
            return false;
        }
    }

    // The end of a source. Returns false when the run ends here.
    bool take(SourceOutcome outcome, const RunPlan& plan, std::size_t index) {
        if (report_.error) // a piece of this source could not be taken
            return false;
        try {
            plan.reach(RunStage::Merge, index);
            return merge(std::move(outcome));
        } catch (...) {
            report_.error = RunFailure(std::current_exception());
            return false;
        }
    }

    bool evaluatedAny() const { return evaluatedAny_; }
    const std::set<std::string>& declaredPrefixes() const { return declared_; }

private:
    bool merge(SourceOutcome outcome) {
        if (outcome.cancelled) {
            receiver_.settle(RowsFate::Withdrawn);
            report_.cancelled = true;
            return false;
        }
        if (outcome.skipped)
            report_.skipped.push_back(std::move(*outcome.skipped));
        else
            evaluatedAny_ = true;
        declared_.merge(outcome.declaredPrefixes);
        if (outcome.rows.rowCount() > 0)
            receiver_.takeRows(std::move(outcome.rows));
        if (control_ != nullptr)
            ++control_->sourcesDone;
        if (outcome.error) {
            receiver_.settle(RowsFate::EndedByError);
            report_.error = std::move(outcome.error);
            return false;
        }
        // A source that does not read to its end adds no rows, as when it is loaded whole; but the
        // documents of a source that holds several stand each on its own.
        receiver_.settle(outcome.skipped && !outcome.keepsRowsWhenSkipped ? RowsFate::Withdrawn : RowsFate::Kept);
        return true;
    }

    RowReceiver& receiver_;
    RunReport& report_;
    RunControl* control_;
    bool evaluatedAny_ = false;
    std::set<std::string> declared_;
};

// Rows handed straight to the merger, on the thread that merges.
class MergedRows : public SourceRows {
public:
    explicit MergedRows(Merger& merger) : merger_(merger) {}
    bool hand(ResultTable&& piece) override { return merger_.takePiece(std::move(piece)); }
    void withdraw() override { (void)merger_.takePiece(std::nullopt); }

private:
    Merger& merger_;
};

// What a source evaluated on a worker thread has handed on and the merger has not taken yet.
struct SourceSlot {
    struct Piece {
        std::optional<ResultTable> rows; // none: the pieces before are withdrawn
        std::size_t bytes;
    };
    std::deque<Piece> pieces;
    std::size_t queuedBytes = 0;
    std::optional<SourceOutcome> outcome;
};

// Sources evaluated on several threads, the calling one among them. Whichever thread finds the
// next source in list order ready merges it, and what follows while that is ready: no thread is
// woken only to merge, and no thread runs further ahead than a few sources or holds more than a few
// pieces of rows ahead of the merge, so memory follows the number of threads.
class ParallelRun {
public:
    ParallelRun(const RunPlan& plan, const std::vector<std::string>& paths, unsigned threads, Merger& merger)
        : plan_(plan), paths_(paths), threads_(threads), window_(static_cast<std::size_t>(threads) * 2),
          merger_(merger), slots_(paths.size()) {}

    void run() {
        std::deque<BackgroundTask<void>> workers;
        // However this is left, the workers are let go and waited for: they use this run's state.
        auto release = [&](void*) {
            {
                std::lock_guard lock(mutex_);
                stop_ = true;
                changed_.notify_all();
            }
            for (auto& worker : workers)
                (void)worker.wait();
        };
        std::unique_ptr<void, decltype(release)> releaseWorkers(&workers, release);
        for (unsigned i = 0; i + 1 < threads_; ++i) {
            try {
                plan_.reach(RunStage::ThreadStart, i);
            } catch (...) {
                break; // the threads that did start do the same work
            }
            if (!workers.emplace_back().start([&](std::stop_token) { work(); })) {
                workers.pop_back();
                break;
            }
        }
        work();
        // The others merge what they finish: the run is over once they are.
        for (auto& worker : workers)
            (void)worker.wait();
        workers.clear();
    }

    // For a source's rows: queues a piece (none: a withdrawal) and merges what is ready. A source
    // ahead of the merge waits while it holds too much. Returns false when the run has stopped.
    bool queue(SourceSlot& slot, SourceSlot::Piece piece) {
        std::unique_lock lock(mutex_);
        slot.queuedBytes += piece.bytes;
        slot.pieces.push_back(std::move(piece));
        mergeReady(lock);
        changed_.wait(lock, [&] { return stop_ || slot.queuedBytes <= plan_.options.rowsAheadLimit; });
        return !stop_;
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [&] { return stop_ || next_ >= paths_.size() || next_ < merged_ + window_; });
            if (stop_ || next_ >= paths_.size())
                return;
            const std::size_t index = next_++;
            SourceSlot& slot = *(slots_[index] = std::make_unique<SourceSlot>());
            lock.unlock();
            SourceOutcome outcome = evaluate(slot, index);
            lock.lock();
            slot.outcome = std::move(outcome);
            mergeReady(lock);
        }
    }

    SourceOutcome evaluate(SourceSlot& slot, std::size_t index);

    // Merges, in list order, whatever is ready, unless another thread is at it: that one goes on
    // to what this one made ready, as it looks again under the lock after each step.
    void mergeReady(std::unique_lock<std::mutex>& lock) {
        if (merging_)
            return;
        merging_ = true;
        while (!stop_ && merged_ < paths_.size() && slots_[merged_] != nullptr) {
            SourceSlot& slot = *slots_[merged_];
            bool goOn = true;
            if (!slot.pieces.empty()) {
                SourceSlot::Piece piece = std::move(slot.pieces.front());
                slot.pieces.pop_front();
                slot.queuedBytes -= piece.bytes;
                changed_.notify_all(); // its source may wait for room
                lock.unlock();
                goOn = merger_.takePiece(std::move(piece.rows));
                lock.lock();
            } else if (slot.outcome) {
                SourceOutcome outcome = std::move(*slot.outcome);
                slots_[merged_].reset();
                lock.unlock();
                goOn = merger_.take(std::move(outcome), plan_, merged_);
                lock.lock();
                ++merged_;
                changed_.notify_all(); // room for another source
            } else {
                break;
            }
            if (!goOn) {
                stop_ = true;
                changed_.notify_all();
            }
        }
        merging_ = false;
    }

    const RunPlan& plan_;
    const std::vector<std::string>& paths_;
    const unsigned threads_;
    const std::size_t window_;
    Merger& merger_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<SourceSlot>> slots_; // set while a source is evaluated or waits to be merged
    std::size_t next_ = 0;
    std::size_t merged_ = 0;
    bool merging_ = false;
    bool stop_ = false;
};

// Rows queued in a source's slot, merged as soon as the source is next in list order.
class QueuedRows : public SourceRows {
public:
    QueuedRows(ParallelRun& run, SourceSlot& slot) : run_(run), slot_(slot) {}
    bool hand(ResultTable&& piece) override {
        const std::size_t bytes = piece.memoryBytes();
        return run_.queue(slot_, {std::move(piece), bytes});
    }
    void withdraw() override { (void)run_.queue(slot_, {std::nullopt, 0}); }

private:
    ParallelRun& run_;
    SourceSlot& slot_;
};

SourceOutcome ParallelRun::evaluate(SourceSlot& slot, std::size_t index) {
    QueuedRows handed(*this, slot);
    return EvaluateSource(plan_, paths_[index], index, handed);
}

void EvaluateOneByOne(const RunPlan& plan, const std::vector<std::string>& paths, Merger& merger) {
    MergedRows handed(merger);
    for (std::size_t index = 0; index < paths.size(); ++index)
        if (Cancelled(plan.control) || !merger.take(EvaluateSource(plan, paths[index], index, handed), plan, index))
            return;
}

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
            bytes += error ? 0 : size;
        }
        control->bytesTotal = bytes;
    }

    // The scratch file holds the clipboard's text as we wrote it: UTF-8, whatever its declaration says.
    const RunPlan plan{*compiled,
                       ColumnNames(query),
                       Streams(options) ? PlanStreaming(*compiled) : std::nullopt,
                       options.streaming == RunOptions::Streaming::Always,
                       query.source == SourceChoice::Clipboard ? xml::Decoding::Utf8 : xml::Decoding::ByDeclaration,
                       query.source == SourceChoice::Clipboard,
                       std::move(documentUris),
                       control,
                       options};
    Merger merger(receiver, report, control);
    const unsigned cores = std::max(1u, options.threads != 0 ? options.threads : std::thread::hardware_concurrency());
    const auto threads = static_cast<unsigned>(std::min<std::size_t>(cores, paths.size()));
    if (threads <= 1)
        EvaluateOneByOne(plan, paths, merger);
    else
        ParallelRun(plan, paths, threads, merger).run();
    if (Cancelled(control))
        report.cancelled = true;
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
        if (fate != RowsFate::Withdrawn)
            table_.appendTable(std::move(pending_));
        pending_ = ResultTable();
    }

private:
    ResultTable& table_;
    ResultTable pending_;
};

RunReport RunFailed() {
    RunReport report;
    report.error = RunFailure(std::current_exception());
    return report;
}

} // namespace

RunReport RunQuery(const Query& query, ResultTable& table, RunControl* control, const RunOptions& options) {
    try {
        table.clear();
        if (!query.columns.empty()) {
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
