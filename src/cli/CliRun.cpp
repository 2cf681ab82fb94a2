#include "cli/CliRun.h"

#include "cli/CliOptions.h"
#include "cli/RowsOutput.h"
#include "cli/SourceList.h"
#include "common/AtomicFile.h"
#include "common/BackgroundTask.h"
#include "common/EscapedName.h"
#include "common/TemporaryFile.h"
#include "query/QueryRun.h"
#include "results/TableWriters.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>

namespace quintarel::cli {
namespace {

// Runs `run`, redrawing one progress line on `err` while it works.
RunReport RunShowingProgress(const std::function<RunReport()>& run, RunControl& control, std::ostream& err) {
    BackgroundTask<RunReport> task;
    // What the run uses outlives it: it is waited for below, never let go.
    const bool started = task.start([&](std::stop_token) { return run(); });
    auto line = [&] {
        const auto total = control.bytesTotal.load();
        err << "\r" << control.sourcesDone.load() << " of " << control.sourcesTotal.load() << " sources, "
            << control.rows.load() << " rows, " << (total == 0 ? 0 : control.bytesRead.load() * 100 / total) << "%"
            << "\x1b[K" << std::flush;
    };
    // At least one line, however quick the run.
    for (line(); started && !task.waitFor(std::chrono::milliseconds(200)); line()) {
    }
    auto outcome = task.wait();
    err << "\r\x1b[K" << std::flush;
    if (outcome)
        return std::move(outcome.value());
    RunReport failed;
    failed.error = RunError::Of(outcome.error());
    return failed;
}

// Standard output as it is: a stream already failed, or one the system refuses (a closed pipe,
// a full disk), is an error, never a quiet half table.
Status WriteToStream(std::ostream& out, const std::function<void(std::ostream&)>& write) {
    errno = 0;
    if (out)
        write(out);
    out.flush();
    if (out)
        return {};
    return Error::of(Error::Kind::Write, errno != 0 ? std::strerror(errno) : "the stream refused the text");
}

// Whether the query names a namespace prefix: one that no source declares is found only once every
// source is read.
bool UsesPrefixes(const Query& query) {
    auto compiled = CompileQuery(query);
    return compiled && !compiled->prefixUses().empty();
}

// Writes to standard output what `write` puts into a temporary file, once it has put all of it
// there: the output stays empty when the run ends with an error.
Status WriteWhenComplete(std::ostream& out, const std::function<void(std::ostream&)>& write) {
    auto file = TemporaryFile::Create("quintarel-output-");
    if (!file)
        return file.error();
    std::fstream held(file->path(), std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
    write(held);
    held.flush();
    if (!held)
        return Error::of(Error::Kind::Write, "cannot write " + EscapedName(file->path().string()));
    held.seekg(0);
    return WriteToStream(out, [&](std::ostream& stream) {
        // Inserting an empty buffer counts as a failed write: no rows is nothing to write.
        if (held.peek() != std::char_traits<char>::eof())
            stream << held.rdbuf();
    });
}

// The first of the paths that is the same file as the output (links followed): writing the output
// would destroy it. Only a regular file can be both.
std::optional<std::string> SourceAtOutput(const std::string& output, const std::vector<std::string>& paths) {
    struct stat target {};
    if (::stat(output.c_str(), &target) != 0 || !S_ISREG(target.st_mode))
        return std::nullopt;
    for (const std::string& path : paths) {
        struct stat source {};
        if (::stat(path.c_str(), &source) == 0 && source.st_dev == target.st_dev && source.st_ino == target.st_ino)
            return path;
    }
    return std::nullopt;
}

// Thrown to leave an output the run could not complete: an --output file stays as it was.
struct RunStopped : std::runtime_error {
    RunStopped() : std::runtime_error("the run stopped") {}
};

} // namespace

int Run(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out, std::ostream& err,
        bool showProgress) {
    Options options;
    if (auto problem = Parse(arguments, options)) {
        err << "quintarel-cli: " << *problem << "\n\n" << UsageText();
        return kExitUsage;
    }
    if (options.help) {
        out << UsageText();
        return kExitOk;
    }
    if (options.version) {
        out << "quintarel-cli " << QUINTAREL_VERSION << '\n';
        return kExitOk;
    }
    auto sources = CollectSources(options.sources, options.folders, in);
    if (!sources) {
        err << "quintarel-cli: " << sources.error() << '\n';
        return kExitUsage;
    }
    if (options.output) {
        std::vector<std::string> read = sources->paths;
        for (const SourceArgument& argument : options.sources)
            if (argument.isList && argument.text != "-")
                read.push_back(argument.text);
        if (auto source = SourceAtOutput(*options.output, read)) {
            err << "quintarel-cli: --output " << EscapedName(*options.output) << " is the same file as the source "
                << EscapedName(*source) << ": writing it would destroy the source\n";
            return kExitUsage;
        }
    }
    for (const std::string& path : sources->paths)
        options.query.files.push_back({path, true, sources->shownName(path)});

    RunControl control;
    auto run = [&](const std::function<RunReport()>& query) {
        return showProgress ? RunShowingProgress(query, control, err) : query();
    };
    WriteOptions layout = options.layout;
    for (std::size_t gridColumn = 1; gridColumn <= options.query.columns.size(); ++gridColumn)
        layout.gridColumns.push_back(gridColumn);

    RunReport report;
    Status written;
    std::optional<Error> outputFailure;
    if (IsWrittenWhole(options.format)) {
        ResultTable table;
        report = run([&] { return RunQuery(options.query, table, &control, options.run); });
        if (!report.error)
            written = WriteFileAtomically(
                *options.output, [&](std::ostream& stream) { WriteTable(table, options.format, layout, stream); });
    } else {
        auto write = [&](std::ostream& stream) {
            std::vector<std::string> names;
            for (const QueryColumn& column : options.query.columns)
                names.push_back(column.name);
            RowsOutput rows(stream, options.format, layout, std::move(names), control);
            report = run([&] { return RunQuery(options.query, rows, &control, options.run); });
            if (!report.error && !report.cancelled)
                rows.finish();
            outputFailure = rows.failure();
            if ((report.error || report.cancelled) && !outputFailure)
                throw RunStopped();
        };
        try {
            if (options.output)
                written = WriteFileAtomically(*options.output, write);
            else
                written = UsesPrefixes(options.query) ? WriteWhenComplete(out, write) : WriteToStream(out, write);
        } catch (const RunStopped&) {
            // Standard output keeps the rows of the sources read before the stop.
        }
    }
    report.skipped.insert(report.skipped.begin(), sources->skipped.begin(), sources->skipped.end());
    for (const SkippedSource& skipped : report.skipped)
        err << "skipped " << EscapedName(sources->shownName(skipped.path)) << ": " << skipped.reason << '\n';
    if (report.error) {
        err << "quintarel-cli: " << report.error->describe();
        if (report.error->offset)
            err << " (offset " << *report.error->offset << ")";
        err << '\n';
        return report.error->kind == RunError::Kind::ExpressionFault ? kExitRejectedExpression : kExitRunFailed;
    }
    if (outputFailure || !written) {
        err << "quintarel-cli: cannot write "
            << (options.output ? EscapedName(*options.output) : std::string("standard output")) << ": "
            << (outputFailure ? outputFailure->message : written.error().message) << '\n';
        return kExitOutputFailed;
    }
    return report.skipped.empty() ? kExitOk : kExitSkippedSources;
}

} // namespace quintarel::cli
