#include "cli/CliRun.h"

#include "cli/RowsOutput.h"
#include "cli/SourceList.h"
#include "common/AtomicFile.h"
#include "common/BackgroundTask.h"
#include "common/EscapedName.h"
#include "common/TemporaryFile.h"
#include "query/QueryRun.h"
#include "results/TableWriters.h"

#include <algorithm>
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

constexpr const char* kUsage =
    "Usage: quintarel-cli --xpath EXPR --column NAME=XPATH [--column NAME=XPATH]...\n"
    "                     [--header] [--row-numbers] [--format text|tsv|csv|xml|json|xlsx|sqlite]\n"
    "                     [--bom] [--table NAME] [--output FILE] [--files-from LIST] [--recursive]\n"
    "                     [--include GLOB]... [--no-external-dtd] [--huge] [--concatenated] [FILE...]\n"
    "\n"
    "Selects one row per node that EXPR selects in each FILE (in argument order) and one cell per\n"
    "column: the text of the first node its XPath selects from the row node (an empty XPath means\n"
    "the row node itself). A FILE \"-\" is standard input; gzip, xz, bzip2 and zstd files are read\n"
    "as the XML they hold.\n"
    "\n"
    "  --xpath EXPR          the row expression (XPath 1.0)\n"
    "  --column NAME=XPATH   a column; split at the first '='\n"
    "  --header              write a header line (text, tsv, csv, xlsx)\n"
    "  --row-numbers         start each row with its position (\"Row\")\n"
    "  --format FORMAT       text (default): TAB after every field, CR LF after every line;\n"
    "                        tsv: TAB-separated, LF line ends, \\t \\r \\n \\\\ escaped;\n"
    "                        csv: RFC 4180; xml: <table><row><cell column=\"NAME\">;\n"
    "                        json: JSON Lines, one object a row; xlsx: a workbook (needs --output);\n"
    "                        sqlite: a SQLite database of one table (needs --output)\n"
    "  --table NAME          the table's name in a sqlite output (default rows)\n"
    "  --bom                 start csv with a UTF-8 byte-order mark, for spreadsheet programs\n"
    "  --output FILE         write to FILE (replaced only when complete) instead of standard output\n"
    "  --files-from LIST     read more FILEs from LIST, one a line (\"-\": standard input)\n"
    "  --recursive           read the files of a folder FILE at any depth, in path order\n"
    "  --include GLOB        with --recursive, the file names to read (any case); repeatable;\n"
    "                        default *.xml\n"
    "  --no-external-dtd     never read the DTD a document names (read by default when it is a local\n"
    "                        file, for its entities and attribute defaults; never from the network)\n"
    "  --huge                lift the parser's limits on text (10 MB a node), names, nesting\n"
    "                        (256 levels) and attributes (10,000 an element, 50,000 with it);\n"
    "                        entity expansion stays bounded; sources are not streamed\n"
    "  --concatenated        read each FILE as XML documents back to back, each with its own XML\n"
    "                        declaration; a document that fails skips the rest of its FILE\n"
    "  --version             show the version\n"
    "  --help                show this text\n"
    "\n"
    "Exit codes: 0 done; 1 output not written; 2 bad usage (a LIST that cannot be read, an output\n"
    "that is a source too); 3 an expression was rejected; 4 done, but a source was skipped (each is\n"
    "listed on standard error; the rows of the others are written); 5 the run could not finish (not\n"
    "enough memory, a result too large).\n";

struct Options {
    Query query;
    std::vector<SourceArgument> sources;
    FolderRule folders;
    TableFormat format = TableFormat::Text;
    WriteOptions layout;
    std::optional<std::string> output;
    RunOptions run;
    bool noExternalDtd = false;
    bool help = false;
    bool version = false;
};

std::optional<TableFormat> ParseTableFormat(std::string_view name) {
    const std::pair<std::string_view, TableFormat> names[] = {
        {"text", TableFormat::Text},     {"tsv", TableFormat::Tsv},        {"csv", TableFormat::Csv},
        {"xml", TableFormat::Xml},       {"json", TableFormat::JsonLines}, {"xlsx", TableFormat::Xlsx},
        {"sqlite", TableFormat::Sqlite},
    };
    for (const auto& [text, format] : names)
        if (name == text)
            return format;
    return std::nullopt;
}

// What a run needs that single options cannot tell alone.
std::optional<std::string> CheckCombination(const Options& options, bool haveExpression, bool tableNamed) {
    if (!haveExpression)
        return "--xpath is required";
    if (options.query.columns.empty())
        return "at least one --column is required";
    if (options.sources.empty())
        return "at least one FILE or --files-from is required";
    if (IsWrittenWhole(options.format) && !options.output)
        return "--format " + std::string(options.format == TableFormat::Xlsx ? "xlsx" : "sqlite") + " needs --output";
    if (tableNamed && options.format != TableFormat::Sqlite)
        return "--table goes with --format sqlite";
    if (options.layout.byteOrderMark && options.format != TableFormat::Csv)
        return "--bom goes with --format csv";
    if (!options.folders.include.empty() && !options.folders.recursive)
        return "--include goes with --recursive";
    const auto readsStandardInput = std::count_if(options.sources.begin(), options.sources.end(),
                                                  [](const SourceArgument& source) { return source.text == "-"; });
    if (readsStandardInput > 1)
        return "standard input can be read only once";
    return std::nullopt;
}

// Parses the arguments; an error message when they do not make a run.
std::optional<std::string> Parse(const std::vector<std::string>& arguments, Options& options) {
    bool haveExpression = false;
    bool tableNamed = false;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        if (onlyFiles || argument.empty() || argument[0] != '-' || argument == "-") {
            options.sources.push_back({argument, false});
            continue;
        }
        if (argument == "--") {
            onlyFiles = true;
            continue;
        }
        std::optional<std::string> inlineValue;
        if (auto equals = argument.find('='); argument.starts_with("--") && equals != std::string::npos) {
            inlineValue = argument.substr(equals + 1);
            argument.resize(equals);
        }
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue)
                return inlineValue;
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        auto flag = [&](bool& target) -> std::optional<std::string> {
            if (inlineValue)
                return argument + " takes no value";
            target = true;
            return std::nullopt;
        };
        std::optional<std::string> problem;
        if (argument == "--help" || argument == "-h") {
            problem = flag(options.help);
        } else if (argument == "--version") {
            problem = flag(options.version);
        } else if (argument == "--header") {
            problem = flag(options.layout.header);
        } else if (argument == "--row-numbers") {
            problem = flag(options.layout.rowNumbers);
        } else if (argument == "--bom") {
            problem = flag(options.layout.byteOrderMark);
        } else if (argument == "--recursive") {
            problem = flag(options.folders.recursive);
        } else if (argument == "--no-external-dtd") {
            problem = flag(options.noExternalDtd);
        } else if (argument == "--huge") {
            problem = flag(options.run.read.huge);
        } else if (argument == "--concatenated") {
            problem = flag(options.run.concatenated);
        } else if (argument == "--xpath") {
            auto text = value();
            if (!text)
                return "--xpath needs an expression";
            options.query.rowExpression = *text;
            haveExpression = true;
        } else if (argument == "--column") {
            auto text = value();
            if (!text)
                return "--column needs NAME=XPATH";
            auto equals = text->find('=');
            if (equals == std::string::npos)
                return "--column needs NAME=XPATH, got \"" + *text + "\"";
            options.query.columns.push_back({text->substr(0, equals), text->substr(equals + 1)});
        } else if (argument == "--format") {
            auto text = value();
            auto format = text ? ParseTableFormat(*text) : std::nullopt;
            if (!format)
                return "--format takes text, tsv, csv, xml, json, xlsx or sqlite";
            options.format = *format;
        } else if (argument == "--table") {
            auto text = value();
            if (!text || text->empty())
                return "--table needs a NAME";
            options.layout.sqlTable = *text;
            tableNamed = true;
        } else if (argument == "--output") {
            auto text = value();
            if (!text || text->empty())
                return "--output needs a file name";
            options.output = *text;
        } else if (argument == "--files-from") {
            auto text = value();
            if (!text || text->empty())
                return "--files-from needs a LIST (\"-\" for standard input)";
            options.sources.push_back({*text, true});
        } else if (argument == "--include") {
            auto text = value();
            if (!text || text->empty())
                return "--include needs a GLOB";
            options.folders.include.push_back(*text);
        } else {
            return "unknown option " + argument;
        }
        if (problem)
            return problem;
    }
    if (options.help || options.version)
        return std::nullopt;
    if (auto problem = CheckCombination(options, haveExpression, tableNamed))
        return problem;
    if (options.folders.include.empty())
        options.folders.include.push_back("*.xml");
    options.run.read.externalDtd = !options.noExternalDtd;
    return std::nullopt;
}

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
        err << "quintarel-cli: " << *problem << "\n\n" << kUsage;
        return kExitUsage;
    }
    if (options.help) {
        out << kUsage;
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
