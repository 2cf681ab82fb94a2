/*
 * Checks what becomes of a file when it is loaded: how namespaces are handled, which kind a
 * failure has and how a skip reason is worded. The namespace table goes through RunOver and
 * compares cells, while one test calls LoadDocument directly to see its result and its error. The
 * last two tests write awkward files to a temporary folder and pass them to SkippedBy, which wraps
 * a path in a one-file query and hands back what the run skipped. Both repeat their table with
 * streaming off and on, and the last also compares each reason with xml::Document::CheckFile.
 */
#include "query/DocumentLoader.h"
#include "TestCompression.h"
#include "query/RunHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace quintarel {
namespace {

using test::RunOver;
using test::TempDir;

// One document, the query put to it, and the cells expected, one per row in the order the rows
// come out.
struct NamespaceCase {
    const char* label;
    const char* document;
    const char* rows;
    const char* column; // evaluated per row
    std::vector<std::string> cells;
};

TEST(DocumentLoaderTest, DefaultNamespacesAreDetachedAndNothingElseChanges) {
    // Unprefixed paths must match whatever default namespace is in force: in the nested case the
    // two Item elements are in urn:b and urn:c, yet //Item gives 1 and 2. In the last case x
    // stands for urn:1, so //x:a gives 1 and leaves out the element whose own x means urn:2.
    const NamespaceCase cases[] = {
        {"on the root", "<Items xmlns=\"urn:a\"><Item Name=\"x\"/></Items>", "//Item/@Name", "", {"x"}},
        {"nested and redeclared",
         "<a xmlns=\"urn:a\"><b xmlns=\"urn:b\"><Item N=\"1\"/></b><Item N=\"2\" xmlns=\"urn:c\"/></a>",
         "//Item",
         "@N",
         {"1", "2"}},
        {"single quotes and blanks around =", "<a xmlns = 'urn:a'><Item N='1'/></a>", "/a/Item", "@N", {"1"}},
        {"undeclared with xmlns=\"\"",
         "<a xmlns=\"urn:a\"><b xmlns=\"\"><Item N=\"1\"/></b></a>",
         "/a/b/Item",
         "@N",
         {"1"}},
        {"the seven characters in text",
         "<a xmlns=\"urn:a\"><t>say xmlns=\"x\" here</t></a>",
         "/a/t",
         "",
         {"say xmlns=\"x\" here"}},
        {"in a comment", "<a xmlns=\"urn:a\"><!-- xmlns=\"c\" --></a>", "//comment()", "", {" xmlns=\"c\" "}},
        {"in CDATA", "<a xmlns=\"urn:a\"><c><![CDATA[xmlns=\"d\"]]></c></a>", "/a/c", "", {"xmlns=\"d\""}},
        {"attribute names ending in the letters",
         "<a xmlns=\"urn:a\"><d dataxmlns=\"v\" note='xmlns=\"w\"'/></a>",
         "/a/d/@*",
         "",
         {"v", "xmlns=\"w\""}},
        {"capital letters are just an attribute", "<a XMLNS=\"x\"/>", "/a/@XMLNS", "", {"x"}},
        {"prefixed names stay", "<a xmlns:p=\"urn:p\"><p:b v=\"1\"/><b v=\"2\"/></a>", "//p:b", "@v", {"1"}},
        {"prefixed beside a default",
         "<r xmlns=\"urn:d\" xmlns:o=\"urn:o\"><o:Line n=\"1\"/><Line n=\"2\"/></r>",
         "//Line | //o:Line",
         "@n",
         {"1", "2"}},
        {"a prefix binds to its first declaration",
         "<r><x:a xmlns:x=\"urn:1\" v=\"1\"/><x:a xmlns:x=\"urn:2\" v=\"2\"/></r>",
         "//x:a",
         "@v",
         {"1"}},
    };
    for (const NamespaceCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto outcome = RunOver({c.document}, c.rows, {{"cell", c.column}});
        ASSERT_FALSE(outcome.report.error) << outcome.report.error->describe();
        // The text after << is evaluated only when the assertion fails, so skipped[0] exists
        // whenever it is read.
        ASSERT_TRUE(outcome.report.skipped.empty()) << outcome.report.skipped[0].reason;
        std::vector<std::string> cells;
        // The query's single column is at index 1 of a row, not 0.
        for (const auto& row : outcome.rows)
            cells.push_back(row[1]);
        EXPECT_EQ(cells, c.cells);
    }
}

TEST(DocumentLoaderTest, GivesTheDocumentOrTheReason) {
    TempDir folder;
    auto loaded = LoadDocument(folder.write("p.xml", "<a xmlns:p='urn:p' xmlns='urn:d'><p:b/></a>"));
    ASSERT_TRUE(loaded);
    // The default namespace urn:d is declared on the same element but is not listed; only the
    // prefixed declaration is.
    EXPECT_EQ(loaded->prefixes, (std::vector<xml::PrefixDeclaration>{{"p", "urn:p"}}));
    EXPECT_EQ(loaded->document.root().name(), "a");

    auto broken = LoadDocument(folder.write("bad.xml", "<a><b></a>"));
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, LoadFailure::Kind::NotWellFormed);

    auto missing = LoadDocument(folder.path() / "none.xml");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, LoadFailure::Kind::Missing);
}

// What a run over the one file, with `rows` as its row expression, skips.
std::vector<SkippedSource> SkippedBy(const std::filesystem::path& path, const char* rows,
                                     RunOptions::Streaming streaming) {
    Query query;
    query.rowExpression = rows;
    query.columns = {{"v", ""}};
    query.files = {{path.string(), true}};
    ResultTable table;
    // The rows land in a table that is dropped on return; only the skipped sources reach the
    // caller.
    return RunQuery(query, table, nullptr, RunOptions(1, streaming)).skipped;
}

// Every skip reason is one line in words about the file, on the tree path and the streaming path.
TEST(DocumentLoaderTest, SkipReasonsAreOneLineAboutTheFile) {
    TempDir folder;
    const auto loop = folder.path() / "loop.xml";
    // A link that points to itself can't be resolved, so opening it fails before there is anything
    // to parse.
    std::filesystem::create_symlink(loop, loop);
    const auto fifo = folder.path() / "fifo.xml";
    // No writer ever opens this FIFO, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // 300 levels are over the limit of 256. In the bytes case <a> fills columns 1 to 3, which puts
    // the first bad byte at column 4. The folder's own path serves as the directory.
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {folder.write("deep.xml", test::NestedElements(300)), "nested deeper than 256 levels"},
        {folder.write("bytes.xml", "<a>\xFF\xFE\xFD</a>"),
         "not well-formed (line 1, column 4): Input is not proper UTF-8"},
        {loop, "cannot be read: too many levels of symbolic links"},
        {fifo, "cannot be read: not a regular file"},
        {folder.path(), "cannot be read: Is a directory"},
    };
    for (auto streaming : {RunOptions::Streaming::Never, RunOptions::Streaming::Always}) {
        for (const auto& [path, reason] : cases) {
            SCOPED_TRACE(path.filename().string());
            const std::vector<SkippedSource> skipped = SkippedBy(path, "//a", streaming);
            ASSERT_EQ(skipped.size(), 1u);
            const std::string& shown = skipped[0].reason;
            EXPECT_NE(shown.find(reason), std::string::npos) << shown;
            // libxml2 ends its messages with a line break, which must not reach a reason shown on
            // one line.
            EXPECT_EQ(shown.find_first_of("\r\n"), std::string::npos) << shown;
            // libxml2's message about excessive depth names its XML_PARSE_HUGE option, a
            // programmer's term that says nothing about the file.
            EXPECT_EQ(shown.find("XML_PARSE"), std::string::npos) << shown;
        }
    }
}

// A check of a file says what a run says of it, in the same words: the preview's bar and the run's
// skip reason never disagree, whether the run builds a tree or streams.
TEST(DocumentLoaderTest, ACheckGivesTheVerdictOfTheRun) {
    TempDir folder;
    const std::string unclosed = "<Items>\n<Item Name=\"a\">text</Item><Item Name=\"b\">more</Item><Item>\n";
    std::string big = "<Items>\n";
    // Grows the text to at least 2 MiB, so that the fault appended for big.xml comes only after a
    // long well-formed stretch.
    while (big.size() < (2u << 20))
        big += "<Item Name=\"a\">text</Item>\n";
    // An empty reason marks a file that must pass. The NUL case gives its length, 8 + 1 + 7 = 16
    // bytes, because without it the string would end at the NUL and leave a well-formed <Items/>.
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {folder.write("unclosed.xml", unclosed),
         "not well-formed (line 3, column 1): Premature end of data in tag Item line 2"},
        {folder.write("mismatch.xml", "<Items>\n<Item></Items>"), "Opening and ending tag mismatch"},
        {folder.write("nul.xml", std::string("<Items/>\0<Item/>", 16)), "Extra content at the end of the document"},
        {folder.write("entity.xml", "<Items>&nowhere;</Items>"), "Entity 'nowhere' not defined"},
        {folder.write("bytes.xml", "<Items>\xFF</Items>"), "Input is not proper UTF-8"},
        {folder.write("unclosed.xml.gz", test::Gzipped(unclosed)), "Premature end of data in tag Item"},
        {folder.write("big.xml", big + "<Item>\n"), "Premature end of data in tag Item"},
        {folder.write("fine.xml", "<Items><Item/></Items>"), ""},
    };
    for (auto streaming : {RunOptions::Streaming::Never, RunOptions::Streaming::Always}) {
        for (const auto& [path, reason] : cases) {
            SCOPED_TRACE(path.filename().string());
            // Rows found before the fault do not save a source: unclosed.xml has two complete Item
            // elements and is still skipped.
            const std::vector<SkippedSource> skipped = SkippedBy(path, "//Item", streaming);
            const xml::ParseStatus checked = xml::Document::CheckFile(path);
            if (reason.empty()) {
                EXPECT_TRUE(skipped.empty());
                EXPECT_TRUE(checked);
                continue;
            }
            ASSERT_EQ(skipped.size(), 1u);
            ASSERT_FALSE(checked);
            // The whole sentence must be equal here; the table's reason is only a part of it,
            // looked for separately below.
            EXPECT_EQ(checked.error().describe(), skipped[0].reason);
            EXPECT_NE(checked.error().describe().find(reason), std::string::npos) << checked.error().describe();
        }
    }
}

} // namespace
} // namespace quintarel
