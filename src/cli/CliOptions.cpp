/*
 * Turns the command line into an Options value, driven by one table that also supplies the usage
 * text. Parse() first has ReadArguments() walk the arguments, where each option's table entry
 * stores its own value or sets its own flag. It then checks what the options need from each other,
 * and last fills in defaults. The order matters: the checks must see what the user gave, not the
 * defaults. The first problem found ends the work and is returned as a message, and no value means
 * success.
 */
#include "cli/CliOptions.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quintarel::cli {
namespace {

constexpr std::string_view kSynopsis =
    "Usage: quintarel-cli --xpath EXPR --column NAME=XPATH [--column NAME=XPATH]...\n"
    "                     [--header] [--row-numbers] [--format text|tsv|csv|xml|json|xlsx|sqlite]\n"
    "                     [--bom] [--table NAME] [--output FILE] [--files-from LIST] [--recursive]\n"
    "                     [--include GLOB]... [--no-external-dtd] [--huge] [--concatenated] [--html]\n"
    "                     [FILE...]\n"
    "\n"
    "Selects one row per node that EXPR selects in each FILE (in argument order) and one cell per\n"
    "column: the text of the first node its XPath selects from the row node (an empty XPath means\n"
    "the row node itself). A FILE \"-\" is standard input; gzip, xz, bzip2 and zstd files are read\n"
    "as the XML they hold. A FILE named *.html or *.htm (also compressed: *.html.gz) is read as an\n"
    "HTML page.\n"
    "\n";

constexpr std::string_view kExitCodes =
    "\n"
    "Exit codes: 0 done; 1 output not written; 2 bad usage (a LIST that cannot be read, an output\n"
    "that is a source too); 3 an expression was rejected; 4 done, but a source was skipped (each is\n"
    "listed on standard error; the rows of the others are written); 5 the run could not finish (not\n"
    "enough memory, a result too large).\n";

// Where an option's words start in the usage.
constexpr std::size_t kHelpColumn = 24;

// Used both when the value is absent and when it is not a known format, so the two messages agree.
constexpr std::string_view kFormatChoice = "--format takes text, tsv, csv, xml, json, xlsx or sqlite";

// Matches the whole name in lower case: "CSV" gives no format, and --format then reports the
// choices.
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

// The order here is the order in the usage text. An entry has either `flag`, for an option without
// a value, or `take`, which stores the value or returns a problem. An entry with `take` also needs
// `missing`, the message for an absent value.
const std::array kOptions{
    CliOption{.name = "--xpath",
              .valueName = "EXPR",
              .help = "the row expression (XPath 1.0)",
              .missing = "--xpath needs an expression",
              .emptyAllowed = true,
              .take = [](Options& o, const std::string& value) -> Problem {
                  o.query.rowExpression = value;
                  // An empty expression is accepted, so the text alone could not tell whether
                  // --xpath was given. Given twice, the last one counts.
                  o.expressionGiven = true;
                  return std::nullopt;
              }},
    CliOption{.name = "--column",
              .valueName = "NAME=XPATH",
              .help = "a column; split at the first '='",
              .missing = "--column needs NAME=XPATH",
              .emptyAllowed = true,
              .take = [](Options& o, const std::string& value) -> Problem {
                  // Only the first "=" splits, as an XPath may hold more: "id=a[@k='x']" gives the
                  // name "id" and the path "a[@k='x']". "id=" gives an empty path, which stands
                  // for the row node itself.
                  const auto equals = value.find('=');
                  if (equals == std::string::npos)
                      return "--column needs NAME=XPATH, got \"" + value + "\"";
                  o.query.columns.push_back({value.substr(0, equals), value.substr(equals + 1)});
                  return std::nullopt;
              }},
    CliOption{.name = "--header",
              .help = "write a header line (text, tsv, csv, xlsx)",
              .flag = [](Options& o) -> bool& { return o.layout.header; }},
    CliOption{.name = "--row-numbers",
              .help = "start each row with its position (\"Row\")",
              .flag = [](Options& o) -> bool& { return o.layout.rowNumbers; }},
    CliOption{.name = "--format",
              .valueName = "FORMAT",
              .help = "text (default): TAB after every field, CR LF after every line;\n"
                      "tsv: TAB-separated, LF line ends, \\t \\r \\n \\\\ escaped;\n"
                      "csv: RFC 4180; xml: <table><row><cell column=\"NAME\">;\n"
                      "json: JSON Lines, one object a row; xlsx: a workbook (needs --output);\n"
                      "sqlite: a SQLite database of one table (needs --output)",
              .missing = kFormatChoice,
              .take = [](Options& o, const std::string& value) -> Problem {
                  const auto format = ParseTableFormat(value);
                  if (!format)
                      return std::string(kFormatChoice);
                  o.format = *format;
                  return std::nullopt;
              }},
    CliOption{.name = "--table",
              .valueName = "NAME",
              .help = "the table's name in a sqlite output (default rows)",
              .missing = "--table needs a NAME",
              .take = [](Options& o, const std::string& value) -> Problem {
                  o.layout.sqlTable = value;
                  // Remembered apart from the name, so that CheckCombination() can refuse --table
                  // with another format even if the name equals the default.
                  o.tableNamed = true;
                  return std::nullopt;
              }},
    CliOption{.name = "--bom",
              .help = "start csv with a UTF-8 byte-order mark, for spreadsheet programs",
              .flag = [](Options& o) -> bool& { return o.layout.byteOrderMark; }},
    CliOption{.name = "--output",
              .valueName = "FILE",
              .help = "write to FILE (replaced only when complete) instead of standard output",
              .missing = "--output needs a file name",
              .take = [](Options& o, const std::string& value) -> Problem {
                  o.output = value;
                  return std::nullopt;
              }},
    CliOption{.name = "--files-from",
              .valueName = "LIST",
              .help = "read more FILEs from LIST, one a line (\"-\": standard input)",
              .missing = "--files-from needs a LIST (\"-\" for standard input)",
              .take = [](Options& o, const std::string& value) -> Problem {
                  // `true` marks a LIST to read names from; plain FILEs are added with `false`.
                  // Both go into one vector, which keeps their order on the command line.
                  o.sources.push_back({value, true});
                  return std::nullopt;
              }},
    CliOption{.name = "--recursive",
              .help = "read the files of a folder FILE at any depth, in path order",
              .flag = [](Options& o) -> bool& { return o.folders.recursive; }},
    CliOption{.name = "--include",
              .valueName = "GLOB",
              .help = "with --recursive, the file names to read (any case); repeatable;\n"
                      "default *.xml",
              .missing = "--include needs a GLOB",
              .take = [](Options& o, const std::string& value) -> Problem {
                  // Adds to the patterns given so far. Parse() supplies the default only if there
                  // are none, so a given pattern replaces "*.xml" and does not extend it.
                  o.folders.include.push_back(value);
                  return std::nullopt;
              }},
    CliOption{.name = "--no-external-dtd",
              .help = "never read the DTD a document names (read by default when it is a local\n"
                      "file, for its entities and attribute defaults; never from the network)",
              .flag = [](Options& o) -> bool& { return o.noExternalDtd; }},
    CliOption{.name = "--huge",
              .help = "lift the parser's limits on text (10 MB a node), names, nesting\n"
                      "(256 levels) and attributes (10,000 an element, 50,000 with it);\n"
                      "entity expansion stays bounded; sources are not streamed",
              .flag = [](Options& o) -> bool& { return o.run.read.huge; }},
    CliOption{.name = "--concatenated",
              .help = "read each FILE as XML documents back to back, each with its own XML\n"
                      "declaration; a document that fails skips the rest of its FILE",
              .flag = [](Options& o) -> bool& { return o.run.concatenated; }},
    CliOption{.name = "--html",
              .help = "read every FILE as an HTML page, whatever its name: encoding as a browser\n"
                      "decides it, names in lower case and in no namespace (//table//tr)",
              .flag = [](Options& o) -> bool& { return o.run.html; }},
    CliOption{.name = "--version", .help = "show the version", .flag = [](Options& o) -> bool& { return o.version; }},
    CliOption{.name = "--help",
              .shortName = "-h",
              .help = "show this text",
              .flag = [](Options& o) -> bool& { return o.help; }},
};

// Takes whole names only, with no abbreviations. The result points into the static table, so it
// stays valid; null means an unknown option.
const CliOption* FindOption(std::string_view argument) {
    for (const CliOption& option : kOptions)
        if (argument == option.name || (!option.shortName.empty() && argument == option.shortName))
            return &option;
    return nullptr;
}

// What a run needs that single options cannot tell alone.
Problem CheckCombination(const Options& options) {
    // The checks run from the basic needs to the finer ones, and the first that fails gives the
    // message.
    if (!options.expressionGiven)
        return "--xpath is required";
    if (options.query.columns.empty())
        return "at least one --column is required";
    if (options.sources.empty())
        return "at least one FILE or --files-from is required";
    // The message knows two such formats: any that is not Xlsx is called sqlite, so a further
    // format written whole needs its own name here.
    if (IsWrittenWhole(options.format) && !options.output)
        return "--format " + std::string(options.format == TableFormat::Xlsx ? "xlsx" : "sqlite") + " needs --output";
    if (options.tableNamed && options.format != TableFormat::Sqlite)
        return "--table goes with --format sqlite";
    if (options.layout.byteOrderMark && options.format != TableFormat::Csv)
        return "--bom goes with --format csv";
    // Relies on running before Parse() adds the default pattern, which would look like an
    // --include from the user.
    if (!options.folders.include.empty() && !options.folders.recursive)
        return "--include goes with --recursive";
    // Counts "-" both as a FILE and as the LIST of --files-from, since the two would read the same
    // stream.
    const auto readsStandardInput = std::count_if(options.sources.begin(), options.sources.end(),
                                                  [](const SourceArgument& source) { return source.text == "-"; });
    if (readsStandardInput > 1)
        return "standard input can be read only once";
    return std::nullopt;
}

} // namespace

std::span<const CliOption> OptionTable() {
    return kOptions;
}

// Builds the text from the option table between the synopsis and the exit codes, so a new table
// entry appears without a change here.
std::string UsageText() {
    std::string text(kSynopsis);
    for (const CliOption& option : kOptions) {
        std::string line = "  " + std::string(option.name);
        if (!option.valueName.empty())
            line.append(" ").append(option.valueName);
        // Fills up to column 24 but leaves at least two blanks: "  --xpath EXPR" has 14 characters
        // and gets 10, while a line of 23 would get 2 and push its help to 25. The test also keeps
        // the unsigned subtraction from wrapping round for a line longer than the column.
        line.append(line.size() + 2 > kHelpColumn ? 2 : kHelpColumn - line.size(), ' ');
        std::string_view help = option.help;
        // Each line break in the help starts a new line indented to the help column. What follows
        // the last break is added after the loop.
        for (std::size_t end = help.find('\n'); end != std::string_view::npos; end = help.find('\n')) {
            line.append(help.substr(0, end)).append("\n").append(kHelpColumn, ' ');
            help.remove_prefix(end + 1);
        }
        text.append(line).append(help).append("\n");
    }
    return text.append(kExitCodes);
}

// Fills `options` as it goes, so after a problem they hold what came before it.
Problem ReadArguments(const std::vector<std::string>& arguments, Options& options) {
    bool onlyFiles = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        // A lone "-" is standard input and not an option. An empty argument is kept as a source
        // too, and the test for it has to come before the look at the first character.
        if (onlyFiles || argument.empty() || argument[0] != '-' || argument == "-") {
            options.sources.push_back({argument, false});
            continue;
        }
        if (argument == "--") {
            // After "--" everything is a FILE, even a name that starts with "-".
            onlyFiles = true;
            continue;
        }
        std::optional<std::string> value;
        // "--column=id=@id" is cut at its first "=", leaving "id=@id" as the value for the option
        // to split again. Short options are not cut, so "-h=x" is looked up whole and is unknown.
        if (auto equals = argument.find('='); argument.starts_with("--") && equals != std::string::npos) {
            value = argument.substr(equals + 1);
            argument.resize(equals);
        }
        const CliOption* option = FindOption(argument);
        if (option == nullptr)
            return "unknown option " + argument;
        if (option->flag != nullptr) {
            // Even "--header=" counts as having a value and is refused.
            if (value)
                return argument + " takes no value";
            option->flag(options) = true;
            continue;
        }
        // The next argument is taken whatever it looks like, so "--files-from -" works, and an
        // option's name in that place becomes the value.
        if (!value && i + 1 < arguments.size())
            value = arguments[++i];
        // Tells an absent value from an empty one: "--xpath=" passes because its entry allows an
        // empty value, while a bare "--xpath" at the end does not.
        if (!value || (value->empty() && !option->emptyAllowed))
            return std::string(option->missing);
        if (Problem problem = option->take(options, *value))
            return problem;
    }
    return std::nullopt;
}

Problem Parse(const std::vector<std::string>& arguments, Options& options) {
    if (Problem problem = ReadArguments(arguments, options))
        return problem;
    // Help and version need no expression, column or source, so they leave before the checks. A
    // mistake in reading the arguments is still reported first.
    if (options.help || options.version)
        return std::nullopt;
    if (Problem problem = CheckCombination(options))
        return problem;
    // Added after the checks, for otherwise each run without --recursive would fail as if
    // --include had been given.
    if (options.folders.include.empty())
        options.folders.include.push_back("*.xml");
    // The option is a refusal while the reader's setting is a permission, hence the negation;
    // without the option the DTD is read.
    options.run.read.externalDtd = !options.noExternalDtd;
    return std::nullopt;
}

} // namespace quintarel::cli
