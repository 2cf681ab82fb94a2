/*
 * Runs the command line tool and checks its exit code, its standard output and what it says on
 * standard error. RunCli calls Run inside the test process with string streams, which is enough
 * for formats, sources and messages. StartCli starts the built program as a child where a signal
 * or the child's capabilities matter; its caller waits with WaitFor and can then read out.txt and
 * err.txt. The fixture gives each test its own folder and a small items.xml whose names and notes
 * hold characters that the formats escape in different ways.
 */
#include "cli/CliRun.h"
#include "TestCompression.h"
#include "TestFiles.h"
#include "query/QueryRun.h"
#include "results/TableWriters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/capability.h>
#include <spawn.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quintarel::cli {
namespace {

using test::TempDir;

struct CliOutcome {
    int code;
    std::string out;
    std::string err;
};

// input stands for standard input; without it the run sees an empty stream. The progress argument
// of Run is left at its default, so standard error holds messages alone.
CliOutcome RunCli(const std::vector<std::string>& arguments, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    int code = Run(arguments, in, out, err);
    return {code, out.str(), err.str()};
}

// The command line program started on its own, for what only a process shows (a signal, a
// capability), with `environment` before the inherited one; `prepare` runs in the child first and
// ends it with its code unless that is 0. Standard output and error go to out.txt and err.txt.
pid_t StartCli(const TempDir& folder, std::vector<std::string> arguments, int in,
               const std::vector<std::string>& environment = {}, const std::function<int()>& prepare = {}) {
    // The program's own path goes in front as argv[0]. After this arguments must not change,
    // because argv points into its strings; variables and envp below work the same way.
    arguments.insert(arguments.begin(), QUINTAREL_CLI);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // A lookup in the environment takes the first entry of a name, so a TMPDIR given by the test
    // wins over an inherited one.
    std::vector<std::string> variables = environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        variables.push_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    // O_CLOEXEC closes these two descriptors in the child at execve, while the copies that dup2
    // puts on 1 and 2 stay open.
    const int out = ::open((folder.path() / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open((folder.path() / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        // prepare runs after the redirection and before execve, so what it changes applies to the
        // program but not to the test process. Its code becomes the child's exit code, and 127
        // stands for an execve that failed.
        if (const int code = prepare ? prepare() : 0; code != 0)
            ::_exit(code);
        ::execve(QUINTAREL_CLI, argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
    // The child may still be running here: the caller owes it a WaitFor, and in is left for the
    // caller to close.
    return child;
}

// Returns the raw wait status, to be read with WIFEXITED, WIFSIGNALED and their like; on Linux an
// exit code of 4 arrives as 1024.
int WaitFor(pid_t child) {
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return status;
}

// Polls every 5 milliseconds and gives up after 20 seconds. The state is asked before the clock,
// so one that already holds returns true at once.
bool WaitUntil(const std::function<bool()>& state) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!state()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class CliRunTest : public ::testing::Test {
protected:
    TempDir folder_;
    // Has to stay declared after folder_, which it uses: members are initialised in the order of
    // declaration. The tab is written as a character reference because a literal one in an
    // attribute would be read as a blank.
    std::string items_ = folder_
                             .write("items.xml", "<Items xmlns='urn:shop'>"
                                                 "<Item Name='Tea, green'><Note>say \"hi\"</Note></Item>"
                                                 "<Item Name='Tab&#9;here'><Note>back\\slash\nline</Note></Item>"
                                                 "</Items>")
                             .string();
};

struct FormatCase {
    const char* label;
    std::vector<std::string> options;
    std::string expected;
};

TEST_F(CliRunTest, WritesEachFormat) {
    // Text ends each cell with a tab and each row with CRLF, and turns a line break inside a cell
    // into CRLF. TSV escapes the tab, the backslash and the line break; CSV quotes cells with a
    // comma, a quote or a line break and leaves a tab alone; JSON writes the row number without
    // quotes. In the computed columns "Tea, green" has 10 characters, so > 9 is true, while the
    // second name has 8.
    const FormatCase cases[] = {
        {"text", {}, "Tea, green\tsay \"hi\"\t\r\nTab\there\tback\\slash\r\nline\t\r\n"},
        {"text with header and row numbers",
         {"--header", "--row-numbers"},
         "Row\tName\tNote\t\r\n1\tTea, green\tsay \"hi\"\t\r\n2\tTab\there\tback\\slash\r\nline\t\r\n"},
        {"tsv",
         {"--format", "tsv", "--header"},
         "Name\tNote\nTea, green\tsay \"hi\"\nTab\\there\tback\\\\slash\\nline\n"},
        {"csv",
         {"--format=csv", "--row-numbers", "--header"},
         "Row,Name,Note\r\n1,\"Tea, green\",\"say \"\"hi\"\"\"\r\n2,Tab\there,\"back\\slash\nline\"\r\n"},
        {"csv with a byte-order mark",
         {"--format", "csv", "--bom"},
         "\xEF\xBB\xBF\"Tea, green\",\"say \"\"hi\"\"\"\r\n"
         "Tab\there,\"back\\slash\nline\"\r\n"},
        {"json with row numbers",
         {"--format", "json", "--row-numbers", "--header"},
         "{\"Row\":1,\"Name\":\"Tea, green\",\"Note\":\"say \\\"hi\\\"\"}\n"
         "{\"Row\":2,\"Name\":\"Tab\\there\",\"Note\":\"back\\\\slash\\nline\"}\n"},
        {"xml",
         {"--format", "xml"},
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table>\n"
         "  <row>\n    <cell column=\"Name\">Tea, green</cell>\n    <cell column=\"Note\">say \"hi\"</cell>\n  </row>\n"
         "  <row>\n    <cell column=\"Name\">Tab\there</cell>\n    <cell column=\"Note\">back\\slash\nline</cell>\n"
         "  </row>\n</table>\n"},
        {"a column whose XPath holds '='",
         {"--column", "Same=@Name[. != 'x']"},
         "Tea, green\tsay \"hi\"\tTea, green\t\r\nTab\there\tback\\slash\r\nline\tTab\there\t\r\n"},
        {"computed columns",
         {"--column", "Long=string-length(@Name) > 9", "--column", "Notes=count(Note)"},
         "Tea, green\tsay \"hi\"\ttrue\t1\t\r\nTab\there\tback\\slash\r\nline\tfalse\t1\t\r\n"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The two columns use both spellings, "--column X" and "--column=X". The name ends at the
        // first =, which is why an XPath may hold = or != itself.
        std::vector<std::string> arguments{"--xpath", "//Item", "--column", "Name=@Name", "--column=Note=Note"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(items_);
        CliOutcome outcome = RunCli(arguments);
        EXPECT_EQ(outcome.code, kExitOk) << outcome.err;
        EXPECT_EQ(outcome.out, c.expected);
        EXPECT_EQ(outcome.err, "");
    }
}

// The text format is the export's file, byte for byte, line breaks inside cells included.
TEST_F(CliRunTest, TheTextFormatIsTheExportsFile) {
    // The character references matter: a literal carriage return would be turned into a line feed
    // by the XML parser, and the cells would no longer hold a CR, an LF, a CRLF and a CR at the
    // end.
    const std::string cells = folder_
                                  .write("cells.xml", "<r><c>cr&#13;here</c><c>lf\nthere</c><c>crlf&#13;\nboth</c>"
                                                      "<c>tab&#9;in</c><c>lone&#13;</c></r>")
                                  .string();
    CliOutcome outcome = RunCli({"--xpath", "//c", "--column", "C=.", "--header", cells});
    ASSERT_EQ(outcome.code, kExitOk) << outcome.err;

    ResultTable table;
    Query query;
    query.rowExpression = "//c";
    query.columns = {{"C", "."}};
    query.files = {{cells, true}};
    ASSERT_FALSE(RunQuery(query, table).error);
    WriteOptions options = EveryQueryColumn(table);
    options.header = true;
    ASSERT_TRUE(SaveTable(folder_.path() / "window.txt", table, TableFormat::Text, options));
    // Comparing the two outputs alone would miss a change to both, so the next check fixes the
    // bytes. CR, LF and CRLF each become one CRLF.
    EXPECT_EQ(outcome.out, test::ReadFile(folder_.path() / "window.txt"));
    EXPECT_EQ(outcome.out, "C\t\r\ncr\r\nhere\t\r\nlf\r\nthere\t\r\ncrlf\r\nboth\t\r\ntab\tin\t\r\nlone\r\n\t\r\n");
}

// A CR inside a cell is a line break like LF: quoted in CSV, escaped in TSV.
TEST_F(CliRunTest, ACarriageReturnInACellIsQuotedOrEscaped) {
    const std::string source = folder_.write("cr.xml", "<r><i>a&#13;b</i></r>").string();
    const std::pair<const char*, const char*> cases[] = {{"csv", "\"a\rb\"\r\n"}, {"tsv", "a\\rb\n"}};
    for (const auto& [format, expected] : cases) {
        // Nothing follows the = in "C=": the column is then the row's own text.
        CliOutcome outcome = RunCli({"--xpath", "//i", "--column", "C=", "--format", format, source});
        EXPECT_EQ(outcome.code, kExitOk) << outcome.err;
        EXPECT_EQ(outcome.out, expected) << format;
    }
}

TEST_F(CliRunTest, SkippedSourcesAreToldAndTheRunGoesOn) {
    std::string broken = folder_.write("broken.xml", "<a>").string();
    std::string missing = (folder_.path() / "missing.xml").string();
    // The good source stands between bad ones, so its rows prove that the run went on, and the
    // message about "-" that the last source was tried as well.
    CliOutcome outcome = RunCli({"--xpath", "//Item", "--column", "N=@Name", missing, broken, items_, "-"}, "<a");
    EXPECT_EQ(outcome.code, kExitSkippedSources);
    EXPECT_EQ(outcome.out, "Tea, green\t\r\nTab\there\t\r\n");
    EXPECT_EQ(outcome.err.find("skipped " + missing + ": file not found\n"), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find("skipped " + broken + ": not well-formed"), std::string::npos) << outcome.err;
    // "-" is standard input, named as it was given.
    EXPECT_NE(outcome.err.find("skipped -: not well-formed"), std::string::npos) << outcome.err;
}

struct SourcesCase {
    const char* label;
    std::vector<std::string> sources; // FILE and --files-from arguments, after the query
    std::string input;                // standard input
    std::string names;                // the rows' names, in order, one a line
    int code;
    std::vector<std::string> told; // lines standard error holds
};

// Where rows come from: standard input, lists, folders with and without --recursive, compressed
// files. A skipped source is told and makes the exit code 4; the other sources' rows are written.
TEST_F(CliRunTest, ReadsEverySourceKind) {
    const std::string one = "<Items><Item Name='one'/></Items>";
    const std::string two = "<Items><Item Name='two'/></Items>";
    const std::filesystem::path top = folder_.path();
    // b.xml is written before a.xml, yet the folder is read in name order: one, two, then sub.
    // Without --include, c.XML counts in spite of its capitals, while notes.txt and z.xml.gz are
    // passed over.
    folder_.write("tree/b.xml", two);
    folder_.write("tree/a.xml", one);
    folder_.write("tree/sub/c.XML", "<Items><Item Name='c'/></Items>");
    folder_.write("tree/sub/notes.txt", "<Items><Item Name='txt'/></Items>");
    folder_.write("tree/z.xml.gz", test::Gzipped("<Items><Item Name='gz'/></Items>"));
    const std::string gzip = test::Gzipped(one);
    const std::string gz = folder_.write("one.xml.gz", gzip).string();
    const std::string xz = folder_.write("two.xz", test::Xzed(two)).string();
    const std::string damaged = folder_.write("damaged.gz", gzip.substr(0, gzip.size() / 2)).string();
    const std::string tree = (top / "tree").string();
    // Holds an empty line first, CRLF ends, a blank line between and no line end after the last
    // name; three names remain, whose rows are one, two, two.
    const std::string list = folder_.write("list.txt", "\n" + gz + "\r\n\r\n" + tree + "/b.xml\n" + xz).string();
    const std::string missingList = (top / "missing.txt").string();

    // The limit of 4096 bytes is met from both sides: 4095 bytes of path and a CR make 4096 and
    // pass, since repeated slashes at the front still mean the root, and 4097 are refused.
    // /dev/zero has no line break and no end, so reading has to stop at the limit. A line with a
    // NUL byte is skipped on its own and the line after it is read. --include replaces the default
    // choice: the folder then gives txt and gz but no xml.
    const SourcesCase cases[] = {
        {"standard input", {"-"}, two, "two", kExitOk, {}},
        {"compressed standard input", {"-", gz}, test::Xzed(two), "two\none", kExitOk, {}},
        {"damaged standard input",
         {gz, "-"},
         gzip.substr(0, 20),
         "one",
         kExitSkippedSources,
         {"skipped -: cannot be read: damaged gzip data (it ends early)"}},
        {"compressed files",
         {gz, xz, damaged},
         "",
         "one\ntwo",
         kExitSkippedSources,
         {"skipped " + damaged + ": cannot be read: damaged gzip data (it ends early)"}},
        {"a list file", {"--files-from", list, gz}, "", "one\ntwo\ntwo\none", kExitOk, {}},
        {"a list on standard input", {"--files-from", "-"}, xz + "\n" + gz, "two\none", kExitOk, {}},
        {"a list that cannot be read",
         {"--files-from", missingList},
         "",
         "",
         kExitUsage,
         {"quintarel-cli: cannot read the list " + missingList + ": No such file or directory"}},
        {"a folder without --recursive",
         {tree, gz},
         "",
         "one",
         kExitSkippedSources,
         {"skipped " + tree + ": is a folder (use --recursive)"}},
        {"a folder with --recursive", {"--recursive", tree}, "", "one\ntwo\nc", kExitOk, {}},
        {"a folder with --include",
         {"--recursive", "--include", "*.gz", "--include=*.txt", tree},
         "",
         "txt\ngz",
         kExitOk,
         {}},
        {"a listed folder", {"--recursive", "--files-from", "-"}, tree + "/sub\n", "c", kExitOk, {}},
        {"a list line with a NUL byte",
         {"--files-from", "-"},
         gz + "\n" + gz + std::string(1, '\0') + "x\r\n" + xz,
         "one\ntwo",
         kExitSkippedSources,
         {"skipped " + gz + "\\000x: line 2 of the list - holds a NUL byte, which no name can"}},
        {"a list line as long as a path",
         {"--files-from", "-"},
         std::string(4095 - gz.size(), '/') + gz + "\r",
         "one",
         kExitOk,
         {}},
        {"a list line longer than a path",
         {"--files-from", "-"},
         gz + "\n" + std::string(4097, 'a') + "\n",
         "",
         kExitUsage,
         {"quintarel-cli: cannot read the list -: line 2 is longer than 4096 bytes"}},
        {"a list without line ends",
         {"--files-from", "/dev/zero"},
         "",
         "",
         kExitUsage,
         {"quintarel-cli: cannot read the list /dev/zero: line 1 is longer than 4096 bytes"}},
    };
    for (const SourcesCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> arguments{"--xpath", "//Item", "--column", "N=@Name", "--format", "tsv"};
        arguments.insert(arguments.end(), c.sources.begin(), c.sources.end());
        CliOutcome outcome = RunCli(arguments, c.input);
        EXPECT_EQ(outcome.code, c.code) << outcome.err;
        EXPECT_EQ(outcome.out, c.names.empty() ? "" : c.names + "\n");
        std::string told;
        for (const std::string& line : c.told)
            told += line + "\n";
        // For a usage error the start of standard error is compared; for other codes the whole, so
        // an extra message fails the case.
        if (c.code == kExitUsage)
            EXPECT_TRUE(outcome.err.starts_with(told)) << outcome.err;
        else
            EXPECT_EQ(outcome.err, told);
    }
}

// document-uri() names a source as the user gave it: standard input is "-", not its copy.
struct ReadingCase {
    const char* label;
    std::vector<std::string> options;
    int code;
    std::string out;
    std::string errStart;
};

// The options on how sources are read reach the run: a DTD beside the document, documents back to
// back and a text node past the parser's limit.
TEST_F(CliRunTest, ReadingOptionsReachTheRun) {
    // The entity ouml is declared in this file alone, so dblp.xml can be read just when the DTD is
    // loaded; its character 246 comes out as the bytes C3 B6.
    folder_.write("dblp.dtd", "<!ENTITY ouml '&#246;'>");
    const std::string dblp =
        folder_.write("dblp.xml", "<!DOCTYPE r SYSTEM 'dblp.dtd'><r><v>J&ouml;rg</v></r>").string();
    const std::string twice =
        folder_.write("twice.xml", "<?xml version='1.0'?><r><v>1</v></r>\n<?xml version='1.0'?><r><v>2</v></r>")
            .string();
    // One character more than ten million. The column takes substring(v, 1, 4), so the expected
    // output stays short.
    const std::string big = folder_.write("big.xml", "<r><v>" + std::string(10'000'001, 'x') + "</v></r>").string();
    const ReadingCase cases[] = {
        {"a DTD beside", {dblp}, kExitOk, "J\xc3\xb6rg\t\r\n", ""},
        {"--no-external-dtd", {"--no-external-dtd", dblp}, kExitSkippedSources, "", "skipped " + dblp},
        {"--concatenated", {"--concatenated", twice}, kExitOk, "1\t\r\n2\t\r\n", ""},
        {"documents back to back without it", {twice}, kExitSkippedSources, "", "skipped " + twice},
        {"--huge", {"--huge", big}, kExitOk, "xxxx\t\r\n", ""},
        {"a big text node without it", {big}, kExitSkippedSources, "", "skipped " + big},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> arguments = {"--xpath", "/r", "--column", "V=substring(v, 1, 4)"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        CliOutcome outcome = RunCli(arguments);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_TRUE(outcome.err.starts_with(c.errStart)) << outcome.err;
    }
}

TEST_F(CliRunTest, DocumentUriNamesSourcesAsGiven) {
    // The two documents are alike, so the output lines differ by name alone; no path of a
    // temporary copy may show for "-".
    const std::string file = folder_.write("a.xml", "<r/>").string();
    CliOutcome outcome =
        RunCli({"--xpath", "/r", "--column", "U=document-uri(/)", "--format", "tsv", file, "-"}, "<r/>");
    EXPECT_EQ(outcome.code, kExitOk) << outcome.err;
    EXPECT_EQ(outcome.out, file + "\n-\n");
}

// No rows is a finished run: nothing is written and nothing said, with or without a prefix (whose
// rows wait until every source is read).
TEST_F(CliRunTest, NoRowsIsSuccess) {
    // Declares the prefix p but has no p:Item, so //p:Item is a valid expression that selects
    // nothing.
    const std::string prefixed = folder_.write("prefixed.xml", "<r xmlns:p='urn:p'><p:Other/></r>").string();
    const std::string missing = (folder_.path() / "missing.xml").string();
    const struct {
        std::vector<std::string> arguments;
        int code;
        std::string err;
    } cases[] = {
        {{"--xpath", "//p:Item", "--column", "N=@n", prefixed}, kExitOk, ""},
        {{"--xpath", "//Item", "--column", "N=@n", prefixed}, kExitOk, ""},
        {{"--xpath", "//p:Item", "--column", "N=@n", prefixed, missing},
         kExitSkippedSources,
         "skipped " + missing + ": file not found\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        CliOutcome outcome = RunCli(c.arguments);
        EXPECT_EQ(outcome.code, c.code) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.err);
    }
}

TEST_F(CliRunTest, ARejectedExpressionWritesNoRows) {
    // The expression has 7 characters and breaks off after the bracket: character 8 counts from 1,
    // offset 7 from 0.
    CliOutcome outcome = RunCli({"--xpath", "//Item[", "--column", "N=", items_});
    EXPECT_EQ(outcome.code, kExitRejectedExpression);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "quintarel-cli: Invalid expression at character 8 of the expression \"//Item[\". (offset 7)\n");
}

TEST_F(CliRunTest, BadUsageShowsTheUsage) {
    // Among these, --bom is refused with the default text format though csv takes it, --include
    // needs --recursive, and standard input can't be the list and a source at once.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--column", "N=@Name", items_},
        {"--xpath", "//Item", items_},
        {"--xpath", "//Item", "--column", "N=@Name"},
        {"--xpath", "//Item", "--column", "NoEquals", items_},
        {"--xpath", "//Item", "--column", "N=", "--format", "html", items_},
        {"--xpath", "//Item", "--column", "N=", "--format", "xlsx", items_},
        {"--xpath", "//Item", "--column", "N=", "--format", "sqlite", items_},
        {"--xpath", "//Item", "--column", "N=", "--table", "t", items_},
        {"--xpath", "//Item", "--column", "N=", "--bom", items_},
        {"--xpath", "//Item", "--column", "N=", "--include", "*.xml", items_},
        {"--xpath", "//Item", "--column", "N=", "-", "--files-from", "-"},
        {"--xpath", "//Item", "--column", "N=", "--files-from"},
        {"--xpath", "//Item", "--column", "N=", "--bogus", items_},
        {"--xpath"},
    };
    for (const auto& arguments : bad) {
        CliOutcome outcome = RunCli(arguments);
        EXPECT_EQ(outcome.code, kExitUsage);
        EXPECT_NE(outcome.err.find("Usage: quintarel-cli"), std::string::npos);
        EXPECT_EQ(outcome.out, "");
    }
    // Asked for, the usage goes to standard output with kExitOk; after a mistake it goes to
    // standard error and standard output stays empty.
    CliOutcome help = RunCli({"--help"});
    EXPECT_EQ(help.code, kExitOk);
    EXPECT_EQ(help.out.find("Usage: quintarel-cli"), 0u);
    CliOutcome version = RunCli({"--version"});
    EXPECT_EQ(version.code, kExitOk);
    EXPECT_EQ(version.out, "quintarel-cli " QUINTAREL_VERSION "\n");
}

TEST_F(CliRunTest, ProgressGoesToStderrOnlyWhenAsked) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(cli::Run({"--xpath", "//Item", "--column", "N=@Name", items_}, in, out, err, true), kExitOk);
    EXPECT_EQ(out.str(), "Tea, green\t\r\nTab\there\t\r\n");
    EXPECT_NE(err.str().find(" sources, "), std::string::npos);
    EXPECT_TRUE(err.str().ends_with("\r\x1b[K")); // the line is cleared at the end
    EXPECT_EQ(RunCli({"--xpath", "//Item", "--column", "N=@Name", items_}).err, "");
}

TEST_F(CliRunTest, OutputFileIsReplacedOnlyWhenComplete) {
    std::string target = folder_.write("out.txt", "old").string();
    CliOutcome outcome = RunCli({"--xpath", "//Item", "--column", "N=@Name", "--output", target, items_});
    EXPECT_EQ(outcome.code, kExitOk) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(test::ReadFile(target), "Tea, green\t\r\nTab\there\t\r\n");

    outcome = RunCli(
        {"--xpath", "//Item", "--column", "N=@Name", "--output", (folder_.path() / "no" / "out.txt").string(), items_});
    EXPECT_EQ(outcome.code, kExitOutputFailed);
    EXPECT_NE(outcome.err.find("cannot write"), std::string::npos);

    outcome = RunCli({"--xpath", "//Item[", "--column", "N=@Name", "--output", target, items_});
    EXPECT_EQ(outcome.code, kExitRejectedExpression);
    EXPECT_EQ(test::ReadFile(target), "Tea, green\t\r\nTab\there\t\r\n");

    ::chmod(target.c_str(), 0444);
    // --header would change the contents, so an unchanged file proves that nothing was written.
    outcome = RunCli({"--xpath", "//Item", "--column", "N=@Name", "--output", target, "--header", items_});
    EXPECT_EQ(outcome.code, kExitOutputFailed);
    EXPECT_NE(outcome.err.find("read-only"), std::string::npos) << outcome.err;
    EXPECT_EQ(test::ReadFile(target), "Tea, green\t\r\nTab\there\t\r\n");
}

// An expression that fails on the data of a later source ends the run there: standard output keeps
// the rows of the sources before it, an --output file stays as it was.
TEST_F(CliRunTest, AnErrorPartWayLeavesTheOutputFileAsItWas) {
    const std::string good = folder_.write("good.xml", "<r><i n='a' p='a'/></r>").string();
    // matches('c', '(') fails because a lone ( is no valid pattern. The row before it in the same
    // source is fine, yet "true" is expected once, from good.xml: the rows of a source that fails
    // part way are not written.
    const std::string bad = folder_.write("bad.xml", "<r><i n='b' p='b'/><i n='c' p='('/></r>").string();
    const std::vector<std::string> run = {"--xpath", "//i", "--column", "M=matches(@n, @p)", good, bad};
    CliOutcome outcome = RunCli(run);
    EXPECT_EQ(outcome.code, kExitRejectedExpression);
    EXPECT_EQ(outcome.out, "true\t\r\n");
    EXPECT_NE(outcome.err.find("quintarel-cli: "), std::string::npos);

    // A prefix no source declares is known only at the end: nothing is written.
    const std::string declares = folder_.write("declares.xml", "<r xmlns:o='urn:o'><i n='x'/></r>").string();
    // good.xml doesn't declare o, so the expression is rejected after the last source. In the next
    // run declares.xml supplies the prefix, and the row of good.xml comes out as well, with an
    // empty P.
    outcome = RunCli({"--xpath", "//i", "--column", "P=o:p", good});
    EXPECT_EQ(outcome.code, kExitRejectedExpression);
    EXPECT_EQ(outcome.out, "");
    outcome = RunCli({"--xpath", "//i", "--column", "N=@n", "--column", "P=o:p", good, declares});
    EXPECT_EQ(outcome.code, kExitOk) << outcome.err;
    EXPECT_EQ(outcome.out, "a\t\t\r\nx\t\t\r\n");

    // A file with a second hard link is written in place, yet only once the run is complete.
    const std::string target = folder_.write("out.txt", "old").string();
    const std::string linked = folder_.write("linked.txt", "old").string();
    // A new file put in the place of linked.txt would cut its tie to second-link.txt, which is why
    // a file with two names is a case of its own.
    std::filesystem::create_hard_link(linked, folder_.path() / "second-link.txt");
    for (const std::string& output : {target, linked}) {
        SCOPED_TRACE(output);
        std::vector<std::string> toFile = run;
        toFile.insert(toFile.begin(), {"--output", output});
        outcome = RunCli(toFile);
        EXPECT_EQ(outcome.code, kExitRejectedExpression);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(test::ReadFile(output), "old");
    }
}

// An output that is one of the sources, by its own name, a symbolic link or a hard link, would
// destroy it: refused before anything is written.
TEST_F(CliRunTest, AnOutputThatIsASourceIsRefused) {
    namespace fs = std::filesystem;
    const std::string source = folder_.write("source.xml", "<Items><Item Name='kept'/></Items>").string();
    const std::string list = folder_.write("list.txt", source + "\n").string();
    fs::create_symlink(source, folder_.path() / "symbolic.xml");
    fs::create_hard_link(source, folder_.path() / "hard.xml");
    const std::string symbolic = (folder_.path() / "symbolic.xml").string();
    const std::string hard = (folder_.path() / "hard.xml").string();
    const std::string tree = folder_.path().string();
    // The output comes first, then the source arguments. The list file counts as a source too,
    // names read from a list or found in a folder are compared like those on the command line, and
    // a symbolic link is followed on either side.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {source, {source}},
        {symbolic, {source}},
        {hard, {source}},
        {source, {items_, symbolic}},
        {list, {"--files-from", list}},
        {source, {"--files-from", list}},
        {hard, {"--recursive", tree}},
    };
    for (const auto& [output, sources] : cases) {
        SCOPED_TRACE(output + " from " + sources.back());
        std::vector<std::string> arguments{"--xpath", "//Item", "--column", "N=@Name", "--output", output};
        arguments.insert(arguments.end(), sources.begin(), sources.end());
        // Read before the run and again after it, as the refusal must come before the output is
        // opened in a way that would empty it.
        const std::string before = test::ReadFile(output);
        CliOutcome outcome = RunCli(arguments);
        EXPECT_EQ(outcome.code, kExitUsage);
        EXPECT_TRUE(outcome.err.starts_with("quintarel-cli: --output " + output + " is the same file as the source "))
            << outcome.err;
        EXPECT_EQ(test::ReadFile(output), before);
    }
    // Six of the seven outputs lead to source.xml, so it is compared once more with its original
    // text. In the /dev/null run below the skipped source is /dev/null itself, as empty input is
    // no XML document.
    EXPECT_EQ(test::ReadFile(source), "<Items><Item Name='kept'/></Items>");
    // A device is written straight through: naming it as a source too destroys nothing.
    EXPECT_EQ(RunCli({"--xpath", "//Item", "--column", "N=@Name", "--output", "/dev/null", source, "/dev/null"}).code,
              kExitSkippedSources);
}

// A name can neither split a line of standard error nor drive the terminal.
TEST_F(CliRunTest, NamesInMessagesHaveTheirControlCharactersEscaped) {
    // A Linux file name may hold a line break and the escape character that starts terminal
    // commands. As evil is a file and no folder, paths below it such as evil/out.txt fail to open
    // for root as well.
    const std::string evil = folder_.write("evil\n\033[2J\033[31mFAKE-LINE.xml", "<a>").string();
    const std::string shown = folder_.path().string() + "/evil\\n\\033[2J\\033[31mFAKE-LINE.xml";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{evil}, "skipped " + shown + ": not well-formed"},
        {{"--output", evil + "/out.txt", items_}, "quintarel-cli: cannot write " + shown + "/out.txt: "},
        {{"--files-from", evil + "/list"}, "quintarel-cli: cannot read the list " + shown + "/list: "},
        {{"--output", evil, evil}, "quintarel-cli: --output " + shown + " is the same file as the source " + shown},
    };
    for (const auto& [sources, told] : cases) {
        SCOPED_TRACE(told);
        std::vector<std::string> arguments{"--xpath", "//a", "--column", "N="};
        arguments.insert(arguments.end(), sources.begin(), sources.end());
        CliOutcome outcome = RunCli(arguments);
        EXPECT_TRUE(outcome.err.starts_with(told)) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_EQ(outcome.err.find('\033'), std::string::npos);
    }
}

TEST_F(CliRunTest, AFailedStandardOutputIsTold) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    // A stream with badbit set takes no output, so the run meets a failed standard output from its
    // first write.
    out.setstate(std::ios::badbit);
    EXPECT_EQ(cli::Run({"--xpath", "//Item", "--column", "N=@Name", items_}, in, out, err), kExitOutputFailed);
    EXPECT_NE(err.str().find("quintarel-cli: cannot write standard output"), std::string::npos) << err.str();
}

TEST_F(CliRunTest, AClosedPipeIsToldNotASilentSignal) {
    // The program itself, its standard output a pipe nobody reads any more, SIGPIPE as it comes.
    int ends[2];
    // With the read end closed before the start, a write to the pipe raises SIGPIPE, or fails with
    // EPIPE where that signal is ignored.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    const std::string errFile = (folder_.path() / "err.txt").string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A signal ignored by the parent stays ignored across exec. Setting SIGPIPE back to its
    // default makes the child start the same way whoever runs the tests.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<std::string> arguments = {QUINTAREL_CLI, "--xpath", "//Item", "--column", "N=@Name", items_};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, QUINTAREL_CLI, &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An ordinary exit is the point: under the default action of SIGPIPE the program would end at
    // the write, with no message and no exit code of its own.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), kExitOutputFailed);
    EXPECT_EQ(test::ReadFile(errFile), "quintarel-cli: cannot write standard output: Broken pipe\n");
}

// Ctrl+C, SIGTERM or SIGHUP while standard input is copied: the copy in $TMPDIR goes, and the
// signal ends the program as it would have.
TEST_F(CliRunTest, AnEndingSignalRemovesTheTemporaryFiles) {
    const std::filesystem::path temporary = folder_.path() / "tmp";
    std::filesystem::create_directory(temporary);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        // The write end stays open in the test until the child is gone. Closing it earlier would
        // end the input and the copying before the signal comes.
        int input[2];
        ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
        const pid_t cli =
            StartCli(folder_, {"--xpath", "//a", "--column", "N=", "-"}, input[0], {"TMPDIR=" + temporary.string()});
        ::close(input[0]);
        ASSERT_EQ(::write(input[1], "<a>", 3), 3);
        // A file in TMPDIR shows that the copying has begun; a signal sent sooner would find
        // nothing to remove. The result is asserted further down, after the child has been waited
        // for, so a failure leaves no process behind.
        const bool copying = WaitUntil([&] { return !std::filesystem::is_empty(temporary); });
        ::kill(cli, signal);
        const int status = WaitFor(cli);
        ::close(input[1]);
        ASSERT_TRUE(copying);
        // WIFSIGNALED and not an exit code: whatever started the program has to see that the
        // signal ended it.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_TRUE(std::filesystem::is_empty(temporary)) << std::filesystem::directory_iterator(temporary)->path();
    }
}

// Gives up, for this process and what it runs, the capabilities that let root read any folder;
// 99 when `folder` can still be read.
int GiveUpReadingAnyFolder(const std::string& folder) {
    constexpr int kCannotBeMade = 99;
    // Root gets its capabilities back at exec from the bounding set, so they have to leave that
    // set first. A user other than root may not be allowed to drop them and has none to regain,
    // hence the test for root.
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
        if (::geteuid() == 0 && ::prctl(PR_CAPBSET_READ, capability, 0, 0, 0) != 0)
            return kCannotBeMade; // exec would give them back
    }
    // Version 3 of this interface takes two blocks of 32 bits each; both capabilities have numbers
    // below 32 and so sit in data[0]. The 0 in the header means the calling process.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) == 0) {
        const __u32 reading = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        data[0].effective &= ~reading;
        data[0].permitted &= ~reading;
        data[0].inheritable &= ~reading;
        ::syscall(SYS_capset, &header, data);
    }
    // Opening the folder settles it: whatever the calls above achieved, 0 is returned just when
    // reading really fails.
    const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    return opened < 0 ? 0 : kCannotBeMade;
}

// A folder that cannot be read is told as skipped, under a tree and as a source of its own, like
// a file that cannot be read.
TEST_F(CliRunTest, AnUnreadableFolderIsSkippedAndTold) {
    const std::string tree = (folder_.path() / "tree").string();
    const std::string locked = tree + "/locked";
    folder_.write("tree/a.xml", "<Items><Item Name='one'/></Items>");
    folder_.write("tree/locked/b.xml", "<Items><Item Name='two'/></Items>");
    ::chmod(locked.c_str(), 0);
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // locked is named after tree, so the program meets it twice, on its way through tree and as a
    // source of its own, which is why the message is expected twice below.
    const pid_t cli =
        StartCli(folder_, {"--xpath", "//Item", "--column", "N=@Name", "--format", "tsv", "--recursive", tree, locked},
                 nothing, {}, [&] { return GiveUpReadingAnyFolder(locked); });
    const int status = WaitFor(cli);
    ::close(nothing);
    ::chmod(locked.c_str(), 0755);
    // The folder's mode is back to 0755 by now, before an assertion can leave the test, so the
    // temporary folder can be cleaned up.
    ASSERT_TRUE(WIFEXITED(status));
    // 99 comes from GiveUpReadingAnyFolder, which StartCli turns into the child's exit code before
    // the program is started.
    if (WEXITSTATUS(status) == 99)
        GTEST_SKIP() << "the folder cannot be made unreadable here";
    EXPECT_EQ(WEXITSTATUS(status), kExitSkippedSources);
    EXPECT_EQ(test::ReadFile(folder_.path() / "out.txt"), "one\n");
    const std::string told = "skipped " + locked + ": cannot be read: Permission denied\n";
    EXPECT_EQ(test::ReadFile(folder_.path() / "err.txt"), told + told);
}

} // namespace
} // namespace quintarel::cli
