#pragma once

#include "cli/SourceList.h"
#include "query/QueryRun.h"
#include "results/TableWriters.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel::cli {

// What the arguments ask for.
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
    bool expressionGiven = false; // --xpath, even with an empty expression
    bool tableNamed = false;      // --table
};

// An error message, or none when all is well.
using Problem = std::optional<std::string>;

// One option of the command line: the parse and the usage text are both made from these.
struct CliOption {
    std::string_view name;           // "--xpath"
    std::string_view shortName = {}; // "-h"; empty when there is none
    std::string_view valueName = {}; // what the usage calls the value ("EXPR"); empty for a flag
    std::string_view help = {};      // the usage's words, lines apart by '\n'
    // A flag: what it turns on.
    bool& (*flag)(Options&) = nullptr;
    // An option with a value: what it is told without one (or with an empty one, unless allowed).
    std::string_view missing = {};
    bool emptyAllowed = false;
    // Takes the value in, or says why it will not do.
    Problem (*take)(Options&, const std::string& value) = nullptr;
};

// Every option, in the order the usage lists them.
std::span<const CliOption> OptionTable();

// The text --help shows.
std::string UsageText();

// Reads the options one by one into `options`, sources in order; the message of the first that
// will not do. Says nothing of how they go together.
Problem ReadArguments(const std::vector<std::string>& arguments, Options& options);

// Reads the arguments and checks that they make a run (unless --help or --version is asked for),
// filling in what is left to its default; an error message when they do not.
Problem Parse(const std::vector<std::string>& arguments, Options& options);

} // namespace quintarel::cli
