/*
 * Runs XPath queries over small and large XML sources and checks the resulting table, the run's
 * report and its progress counters. A query pairs one row expression, which picks the rows of each
 * document, with columns whose local XPath is evaluated from each row. A source can be loaded
 * whole as a tree or streamed through a reader, on one thread or several, and the tests demand the
 * same outcome from each way; where ways are compared, the reference is a run on one thread. Long
 * runs are driven from a second thread through a shared control that counts progress and carries
 * the cancel request. The later table-driven tests record which queries can be streamed and which
 * need the tree.
 */
#include "query/QueryRun.h"
#include "query/RunHelpers.h"
#include "xml/XmlStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace quintarel {
namespace {

using test::Rows;
using test::RunOver;
using test::Streams;
using test::TempDir;

// In item A the Count stands before both Tags, so a union of the two shows whether document order
// or the order in the expression decides. Only A has Tags, which gives B and C empty cells, and C
// mixes text with elements.
const char* const kCatalog = "<Catalog title='Spring'>\n"
                             "  <Item Name='A'><Count>1</Count><Tag>x</Tag><Tag>y</Tag></Item>\n"
                             "  <Item Name='B'><Count>2</Count></Item>\n"
                             "  <Item Name='C'>text <b>bold</b> tail<Count>3</Count></Item>\n"
                             "</Catalog>";

// One row expression and one column, run over the catalog. The expected cells hold one string per
// row in document order, with an empty string where the column selects nothing and no entries at
// all where no row matches.
struct CellCase {
    const char* label;
    const char* rows;
    const char* column;
    std::vector<std::string> cells;
};

TEST(QueryRunTest, CellsFollowTheLocalXPath) {
    // "Tag | Count" gives 1 for item A because Count comes first in the document, although Tag is
    // named first. "Tag[2]" gives y for A and empty cells for B and C, which have no second Tag.
    // The string value of the third item joins "text ", "bold", " tail" and "3" into "text bold
    // tail3". An absolute path in a column starts from the document, so each of the three rows
    // gets the same title.
    const CellCase cases[] = {
        {"child element", "//Item", "Count", {"1", "2", "3"}},
        {"attribute", "//Item", "@Name", {"A", "B", "C"}},
        {"empty means the row node", "//Item/@Name", "", {"A", "B", "C"}},
        {"dot on an attribute row", "//Item/@Name", ".", {"A", "B", "C"}},
        {"first of several in document order", "//Item", "Tag | Count", {"1", "2", "3"}},
        {"nothing selected gives an empty cell", "//Item", "Tag[2]", {"y", "", ""}},
        {"mixed content without blank text nodes", "//Item[3]", "", {"text bold tail3"}},
        {"absolute path from the row", "//Item", "/Catalog/@title", {"Spring", "Spring", "Spring"}},
        {"text nodes as rows", "//Item[3]/text()", "", {"text ", " tail"}},
        {"row expression trimmed of blanks and line breaks", "\r\n  \t//Item[@Name='B']\r\n\r\n ", "Count", {"2"}},
        {"expression over several lines", "//Item\r\n[Count > 1]", "@Name", {"B", "C"}},
        {"no match, no rows", "//Nothing", "@Name", {}},
    };
    for (const CellCase& c : cases) {
        // The label is printed with a failure, which otherwise would not tell which case of the
        // loop it came from.
        SCOPED_TRACE(c.label);
        auto outcome = RunOver({kCatalog}, c.rows, {{"Col", c.column}});
        // ASSERT leaves the whole test, so the cases after a run that ends in an error are not
        // tried.
        ASSERT_FALSE(outcome.report.error) << outcome.report.error->describe();
        std::vector<std::string> cells;
        // Cell 0 of a row is its number, so the only column of the query is found at index 1.
        for (const auto& row : outcome.rows)
            cells.push_back(row.at(1));
        EXPECT_EQ(cells, c.cells);
    }
}

// The list holds good, unchecked, absent and malformed sources. Numbers run on across sources: the
// three rows of the first take 1 to 3 and the two of the last take 4 and 5, with no gap for the
// sources between them.
TEST(QueryRunTest, NumbersRowsAcrossSourcesAndReportsSkippedOnes) {
    TempDir folder;
    Query query;
    query.rowExpression = "//i";
    // An empty column expression and "." both stand for the row node, so the two cells of each row
    // must be equal.
    query.columns = {{"Value", ""}, {"Self", "."}};
    auto write = [&](const char* name, const char* text) { return folder.write(name, text).string(); };
    // The flag says whether a file takes part. The second is switched off, the third is a path
    // that was not written, and the fourth closes r while i is still open. Its "x" must not show
    // up in the table, even though it stands before the error.
    query.files = {
        {write("one.xml", "<r><i>a</i><i>b</i><i>c</i></r>"), true},
        {write("unchecked.xml", "<r><i>never</i></r>"), false},
        {(folder.path() / "deleted.xml").string(), true},
        {write("broken.xml", "<r><i>x</r>"), true},
        {write("two.xml", "<r><i>d</i><i>e</i></r>"), true},
    };
    ResultTable table;
    RunReport report = RunQuery(query, table);
    ASSERT_FALSE(report.error) << report.error->describe();
    EXPECT_EQ(test::RowsOf(table),
              (Rows{{"1", "a", "a"}, {"2", "b", "b"}, {"3", "c", "c"}, {"4", "d", "d"}, {"5", "e", "e"}}));
    // The names cover the query's columns only; the row number that leads each row has no entry
    // here.
    EXPECT_EQ(table.columnNames(), (std::vector<std::string>{"Value", "Self"}));
    // Only the absent and the malformed file count as skipped; the unchecked one is left out
    // without a word. The size is asserted first because the lines below index both entries, which
    // come in the order of the file list.
    ASSERT_EQ(report.skipped.size(), 2u);
    EXPECT_EQ(report.skipped[0].path, query.files[2].path);
    EXPECT_EQ(report.skipped[0].reason, "file not found");
    EXPECT_EQ(report.skipped[1].path, query.files[3].path);
    EXPECT_NE(report.skipped[1].reason.find("not well-formed (line 1"), std::string::npos);
}

// The message is the beginning that the reported one must have, while the offset must match
// exactly. An offset without a value means that the error carries no place in the expression.
struct ErrorCase {
    const char* label;
    const char* rows;
    const char* column;
    const char* message;
    std::optional<std::size_t> offset;
};

TEST(QueryRunTest, RejectedExpressionsEndTheRunWithTheirError) {
    // Offsets count from zero. "//Item[" has 7 characters, so 7 is the place just past the end,
    // where the predicate is missing; in "//Nothing[foo()]" the name foo starts at 10. That case
    // selects no rows, so its unknown function has to be found without evaluating a row. The union
    // with a string literal is different: it fails on evaluation and has no offset to give.
    const ErrorCase cases[] = {
        {"row syntax", "//Item[", "@Name", "Invalid expression", 7},
        {"blank local XPath", "//Item", "  ", "Invalid expression", 2},
        {"unknown function where no row reaches it", "//Nothing[foo()]", "", "Unregistered function", 10},
        {"unknown function in a column", "//Item", "x:y() | Count", "Unregistered function", 0},
        {"unclosed call", "//Item", "string(", "Invalid expression", 7},
        {"row expression yielding a number", "count(//Item)", "", "Invalid type", 0},
        {"type error found on evaluation", "//Item", "Count | 'x'", "Invalid type", std::nullopt},
        {"prefix no source declares", "//Item", "o:Line", "Undefined namespace prefix", 0},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto outcome = RunOver({kCatalog}, c.rows, {{"Col", c.column}});
        // The error is dereferenced below, so a run without one has to end the test here.
        ASSERT_TRUE(outcome.report.error);
        // Only the start is compared, which lets a message go on with details of its own.
        EXPECT_EQ(outcome.report.error->message.substr(0, std::string(c.message).size()), c.message)
            << outcome.report.error->message;
        EXPECT_EQ(outcome.report.error->offset, c.offset);
    }
}

// The first source has a Line in no namespace, which "//o:Line" does not match. It yields no rows
// and no error, and the only row comes from the second source and is number 1.
TEST(QueryRunTest, APrefixNeedsOnlyOneSourceToDeclareIt) {
    auto outcome =
        RunOver({"<r><Line n='plain'/></r>", "<r xmlns:o='urn:o'><o:Line n='1'/></r>"}, "//o:Line", {{"n", "@n"}});
    ASSERT_FALSE(outcome.report.error) << outcome.report.error->describe();
    EXPECT_EQ(outcome.rows, (Rows{{"1", "1"}}));

    // Neither document has a Line, yet the run fails: the prefix is judged by what the loaded
    // sources declare, not by whether a row would ever use it. Even xsi has to be declared by a
    // source.
    outcome = RunOver({"<r/>", "<r/>"}, "//Line", {{"n", "@xsi:type"}});
    ASSERT_TRUE(outcome.report.error);
    EXPECT_EQ(outcome.report.error->message, "Undefined namespace prefix");
    // The error names the column's expression rather than the row expression, so a caller can tell
    // which of the two to point at.
    EXPECT_EQ(outcome.report.error->expression, "@xsi:type");

    // With nothing loaded there is nothing to judge the prefix by: only the skipped source is told.
    outcome = RunOver({"<broken"}, "//o:Line", {{"n", ""}});
    EXPECT_FALSE(outcome.report.error);
    EXPECT_EQ(outcome.report.skipped.size(), 1u);
}

// With the clipboard as source the run reads the scratch file and nothing from the file list. The
// listed file is checked and well-formed, so its text "file" would appear in the table if the list
// were still used.
TEST(QueryRunTest, ClipboardSourceReadsTheScratchFile) {
    TempDir folder;
    Query query;
    query.rowExpression = "//i";
    query.columns = {{"v", ""}};
    query.source = SourceChoice::Clipboard;
    // The path is set before a file exists there, so the first run meets a missing scratch file.
    query.scratchFilePath = (folder.path() / "Temp.xml").string();
    query.files = {{folder.write("ignored.xml", "<r><i>file</i></r>").string(), true}};
    ResultTable table;

    // A missing scratch file is handled like a missing listed one: the source is reported as
    // skipped and the run ends without rows. The table still has the query's column, and the count
    // of 1 shows that row numbers are not counted as a column.
    RunReport report = RunQuery(query, table);
    EXPECT_EQ(table.rowCount(), 0u);
    EXPECT_EQ(table.columnCount(), 1u);
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0].path, query.scratchFilePath);

    // The same query and table are used again. Once the file exists it is read, and the new report
    // no longer mentions the source that was skipped before.
    folder.write("Temp.xml", "<r><i>clip</i></r>");
    report = RunQuery(query, table);
    EXPECT_TRUE(report.skipped.empty());
    EXPECT_EQ(test::RowsOf(table), (Rows{{"1", "clip"}}));
}

TEST(QueryRunTest, NoColumnsLeavesAnEmptyTable) {
    ResultTable table;
    // The old column is there so that the test can tell a table cleared by the run from one that
    // was merely left alone.
    table.setColumns({"old"});
    Query query;
    query.rowExpression = "//i";
    RunReport report = RunQuery(query, table);
    EXPECT_FALSE(report.error);
    EXPECT_EQ(table.columnCount(), 0u);
    EXPECT_EQ(table.rowCount(), 0u);
}

// The first run has to finish with its counters at the totals; the second is cancelled before it
// starts, which makes its result independent of timing.
TEST(QueryRunTest, ReportsProgressAndStopsWhenCancelled) {
    TempDir folder;
    Query query;
    query.rowExpression = "//i";
    query.columns = {{"v", ""}};
    for (int i = 0; i < 3; ++i)
        query.files.push_back({folder.write("f" + std::to_string(i) + ".xml", "<r><i>x</i></r>").string(), true});
    ResultTable table;

    RunControl control;
    RunReport report = RunQuery(query, table, &control);
    EXPECT_FALSE(report.cancelled);
    EXPECT_EQ(control.sourcesDone.load(), 3u);
    EXPECT_EQ(control.sourcesTotal.load(), 3u);
    EXPECT_EQ(control.rows.load(), 3u);
    // The total depends on the files written, so the two counters are compared with each other.
    // After a complete run they have to meet.
    EXPECT_EQ(control.bytesRead.load(), control.bytesTotal.load());
    EXPECT_EQ(control.rowNodesSelected.load(), 3u); // small sources are loaded whole
    EXPECT_EQ(control.rowNodesEvaluated.load(), 3u);

    // The table still holds the three rows of the first run. A run cancelled from the start must
    // leave none of them behind, and must report the cancellation as such and not as an error.
    RunControl cancelled;
    cancelled.requestCancel();
    report = RunQuery(query, table, &cancelled);
    EXPECT_TRUE(report.cancelled);
    EXPECT_FALSE(report.error);
    EXPECT_EQ(table.rowCount(), 0u);
}

// A file big enough that a run over it is still going when it is cancelled.
std::string BigDocument() {
    // Rows are numbered from 0 to 299999, so a complete run gives 300000 rows. The tests that
    // cancel use that number as their upper bound; if the loop count changes, those bounds have to
    // change with it.
    std::string text = "<r>";
    for (int i = 0; i < 300000; ++i)
        text += "<i n='" + std::to_string(i) + "'><v>value</v></i>";
    return text + "</r>";
}

TEST(QueryRunTest, CancelStopsInsideABigFile) {
    TempDir folder;
    Query query;
    query.rowExpression = "//i";
    query.columns = {{"n", "@n"}};
    query.files = {{folder.write("big.xml", BigDocument()).string(), true}};
    // Each pass makes its own table and control, so that the wait below sees the bytes of this run
    // and not those of the pass before.
    for (bool streaming : {false, true}) {
        SCOPED_TRACE(streaming ? "streaming" : "tree");
        ResultTable table;
        RunControl control;
        RunReport report;
        // The lambda holds references to the locals of this pass. The thread therefore has to be
        // joined before they go out of scope, and before the report and the table are read.
        std::thread run([&] {
            report = RunQuery(query, table, &control,
                              RunOptions{1, streaming ? RunOptions::Streaming::Always : RunOptions::Streaming::Never});
        });
        // Waiting for the first bytes makes sure that the cancel lands while the file is being
        // read and not before the run has begun. The counters are atomics, so they can be watched
        // from this thread while the run updates them.
        while (control.bytesRead.load() == 0)
            std::this_thread::yield();
        control.requestCancel();
        run.join();
        // A source cut short by a cancel is neither an error nor a skipped source. How many rows
        // got through depends on timing, so only an incomplete table is required.
        EXPECT_TRUE(report.cancelled);
        EXPECT_FALSE(report.error);
        EXPECT_TRUE(report.skipped.empty());
        EXPECT_LT(table.rowCount(), 300000u);
    }
}

// A streamed source with a fatal error near its top is given up there, with the tree's reason: the
// reader reads no further.
TEST(QueryRunTest, AStreamedSourceEndsAtItsFirstFatalError) {
    TempDir folder;
    // XML does not allow a reference to character zero, so the document stops being well-formed
    // right after its root opens.
    std::string text = "<r>&#0;";
    // The rows make the text about 2,018,900 bytes long. The bound of one sixteenth further down
    // is thus about 126,000 bytes, which leaves room for a reader that takes its input in blocks
    // but not for one that reads on to the end.
    for (int i = 0; i < 70000; ++i)
        text += "<i n='" + std::to_string(i) + "'><v>value</v></i>";
    text += "</r>";
    Query query;
    query.rowExpression = "//i";
    query.columns = {{"n", "@n"}};
    query.files = {{folder.write("broken.xml", text).string(), true}};
    std::vector<std::string> reasons;
    // The order matters: the tree's reason is stored first and the stream's second, and the checks
    // after the loop tell them apart by front and back.
    for (auto streaming : {RunOptions::Streaming::Never, RunOptions::Streaming::Always}) {
        ResultTable table;
        RunControl control;
        RunReport report = RunQuery(query, table, &control, RunOptions{1, streaming});
        ASSERT_EQ(report.skipped.size(), 1u);
        reasons.push_back(report.skipped.front().reason);
        // The limit on bytes read is checked for the stream alone, since the tree makes no promise
        // to stop early.
        if (streaming == RunOptions::Streaming::Always) {
            EXPECT_LT(control.bytesRead.load(), text.size() / 16);
        }
    }
    // The reason has to carry a position, so that the comparison on the next line cannot be met by
    // two messages that are equally vague.
    EXPECT_NE(reasons.front().find("(line 1, column"), std::string::npos) << reasons.front();
    EXPECT_EQ(reasons.back(), reasons.front());
}

// The bound on an element's attributes holds on both paths, and the run's options raise it.
TEST(QueryRunTest, AnElementWithTooManyAttributesSkipsItsSource) {
    TempDir folder;
    std::string text = "<r><i";
    // The numbered names a0 to a19999 are all different. A repeated attribute name would be an
    // error of its own in XML and would hide the limit under test.
    for (int i = 0; i < 20000; ++i)
        text += " a" + std::to_string(i) + "=''";
    text += "/></r>";
    Query query;
    query.rowExpression = "//i";
    query.columns = {{"n", "count(@*)"}};
    query.files = {{folder.write("wide.xml", text).string(), true}};
    for (auto streaming : {RunOptions::Streaming::Never, RunOptions::Streaming::Always}) {
        SCOPED_TRACE(streaming == RunOptions::Streaming::Never ? "tree" : "stream");
        // The same options serve both runs of a pass, so the only thing that changes between being
        // skipped and being read is the huge flag.
        RunOptions options{1, streaming};
        ResultTable table;
        RunReport report = RunQuery(query, table, nullptr, options);
        ASSERT_EQ(report.skipped.size(), 1u);
        EXPECT_NE(report.skipped.front().reason.find("more than 10000 attributes"), std::string::npos)
            << report.skipped.front().reason;
        // With the flag set the element is accepted whole: the single row counts all 20000
        // attributes, twice the limit named in the reason above, so none were dropped to fit.
        options.read.huge = true;
        report = RunQuery(query, table, nullptr, options);
        EXPECT_TRUE(report.skipped.empty());
        EXPECT_EQ(test::RowsOf(table), (Rows{{"1", "20000"}}));
    }
}

// Cancel reaches the rows of a document already loaded, also where the cells are found without the
// library's evaluator (plain attribute columns), whether it came before the first row or during them.
TEST(QueryRunTest, CancelStopsTheRowsOfALoadedDocument) {
    TempDir folder;
    Query query;
    query.rowExpression = "//i";
    query.columns.assign(8, {"n", "@n"}); // rows slow enough that the cancel comes well before the last
    // Compiling, loading and evaluating are called one by one here instead of through RunQuery.
    // The document is therefore complete before the evaluation starts, and a cancel can only take
    // effect among the rows. Both passes use the same compiled query and document.
    auto compiled = CompileQuery(query);
    ASSERT_TRUE(compiled);
    auto document = LoadDocument(folder.write("big.xml", BigDocument()));
    ASSERT_TRUE(document);
    for (bool beforeTheRows : {true, false}) {
        SCOPED_TRACE(beforeTheRows ? "before the rows" : "during the rows");
        RunControl control;
        if (beforeTheRows)
            control.requestCancel();
        ResultTable table;
        // The table's columns are set by hand because the document is evaluated directly; there
        // must be as many as the query has, which is eight.
        table.setColumns(std::vector<std::string>(query.columns.size(), "n"));
        // The result is stored by the thread and is empty until then, so it may only be read after
        // the join.
        std::optional<Expected<Evaluated, RunError>> evaluated;
        std::thread run([&] { evaluated = EvaluateDocument(*compiled, *document, table, &control); });
        // If the row counter never moved, the wait would not end. The deadline turns that case
        // into a failed check after 30 seconds instead of a test that hangs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The wait applies only to the pass that cancels during the rows. The other has already
        // made its request, and the second request below changes nothing for it.
        while (!beforeTheRows && control.rows.load() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        control.requestCancel();
        run.join();
        // One star reaches the expected value or error, two reach the outcome itself. A cancel has
        // to arrive as an ordinary outcome, not through the error side.
        ASSERT_TRUE(*evaluated) << evaluated->error().describe();
        EXPECT_EQ(**evaluated, Evaluated::Cancelled);
        // Cancelled before the first row, the table must have fewer than 1 row, that is none;
        // cancelled during the rows, it must have fewer than the full 300000.
        EXPECT_LT(table.rowCount(), beforeTheRows ? 1u : 300000u);
    }
}

// The documents become the files of one query in the order given. No expected table is stated,
// because the tree's result on one thread is what the other runs have to reproduce.
struct Equivalence {
    const char* label;
    std::vector<std::string> documents;
    const char* rows;
    std::vector<QueryColumn> columns;
};

TEST(QueryRunTest, StreamingGivesTheSameTableAsTheTree) {
    // The cases pick their columns from this list by index, so new entries belong at the end. An
    // empty expression gives the row node itself. The last entry puts a number into a union, which
    // takes node-sets only, and is there to make the evaluation fail.
    const std::vector<QueryColumn> columns = {{"Name", "@Name"}, {"Count", "Count"}, {"Tag2", "Tags/Tag[2]"},
                                              {"Self", ""},      {"Title", "Title"}, {"Sum", "sum(.//n) | x"}};
    const Equivalence cases[] = {
        {"default namespace, entities, CDATA, mixed content",
         {"<!DOCTYPE c [<!ENTITY co 'Acme &amp; Co'>]><c xmlns='urn:c'><Items>"
          "<Item Name='A'><Count>1</Count><Tags><Tag>x</Tag><Tag>y</Tag></Tags><Title>&co;</Title></Item>"
          "<Item Name='B'>\n  <Count>2</Count>\n  <Title><![CDATA[<raw>]]> and <b>bold</b></Title>\n</Item>"
          "</Items></c>"},
         "//Item",
         {columns[0], columns[1], columns[2], columns[3], columns[4]}},
        {"nested rows in document order",
         {"<r><Item Name='outer'><Item Name='inner'><Count>2</Count></Item><Count>1</Count></Item></r>"},
         "//Item",
         {columns[0], columns[1], columns[3]}},
        {"an absolute path",
         {"<Catalog><Items><Item Name='a'/></Items><Item Name='no'/></Catalog>"},
         "/Catalog/Items/Item",
         {columns[0]}},
        {"a union of paths", {"<r><a Name='1'/><b Name='2'/><a Name='3'/></r>"}, "//a | //b", {columns[0]}},
        {"a source broken after some rows",
         {"<r><Item Name='ok'/></r>", "<r><Item Name='lost'/><Item Name='lost too'/>", "<r><Item Name='after'/></r>"},
         "//Item",
         {columns[0]}},
        {"a missing source", {"<r><Item Name='1'/></r>"}, "//Item", {{"Prefixed", "@xml:lang"}}},
        {"an error on evaluation", {"<r><Item><n>1</n></Item></r>", "<r><Item/></r>"}, "//Item", {columns[5]}},
        {"an error in a predicate", {"<r><Item n='1'><n>1</n></Item></r>"}, "//Item[sum(.//n) | x]", {columns[0]}},
        {"an error in a column of a row kept by its predicate",
         {"<r><Item n='1'/><Item><n>1</n></Item></r>"},
         "//Item[@n]",
         {columns[0], columns[5]}},
        {"text after an element that holds elements",
         {"<r><Item Name='1'><x><y>deep</y></x>tail</Item></r>"},
         "//Item",
         {{"Last", ".//node()[last()]"}}},
        {"a NUL after the root element", {std::string("<r><Item Name='1'/></r>\0<r/>", 28)}, "//Item", {columns[0]}},
        {"entities of text referenced in and out of the rows, again and again",
         {"<!DOCTYPE r [<!ENTITY co 'Acme &amp; Co &#38;#60;x'><!ATTLIST Item Name ID #IMPLIED>]><r>&co;"
          "<Item Name='a'><Title>&co;</Title><Count>&co;</Count></Item>&co;<g>&co;<Item Name='b'><Title>&co; "
          "&co;</Title></Item></g>&co;</r>"},
         "//Item",
         {columns[0], columns[1], columns[3], columns[4]}},
        {"an entity that refers to another, referenced in and out of the rows",
         {"<!DOCTYPE r [<!ENTITY a 'A'><!ENTITY b '&a;-&a;'>]><r>&b;<Item Name='1'><Title>&b;</Title></Item>&b;"
          "<Item Name='2'>&b;&a;</Item></r>"},
         "//Item",
         {columns[0], columns[3], columns[4]}},
        {"many rows among comments, instructions and text",
         {[] {
             // Each of the 300 groups holds one row with text, comments and instructions around
             // and inside it. The values follow the loop counter, so a mix-up between rows shows:
             // row 7, for instance, has the count 21, the second tag y7 and the id i7.
             std::string text = "<r xmlns='urn:r' xmlns:p='urn:p'><!-- c --><?pi x?>";
             for (int i = 0; i < 300; ++i)
                 text += "<g n='" + std::to_string(i) + "'>text<!-- c --><Item Name='" + std::to_string(i) +
                         "' xml:id='i" + std::to_string(i) + "' p:a='x'><Count>" + std::to_string(i * 3) +
                         "</Count><!-- in --><?in x?><Tags> <Tag>x</Tag><Tag>y" + std::to_string(i) +
                         "</Tag> </Tags><p:Title>t</p:Title></Item><?pi y?>more</g>\n";
             return text + "</r>";
         }()},
         "//Item",
         {columns[0], columns[1], columns[2], columns[3], {"Id", "@xml:id"}}},
        {"UTF-16 bytes",
         {std::string("\xFF\xFE<\0r\0>\0<\0I\0t\0e\0m\0/\0>\0<\0/\0r\0>\0", 30)},
         "//Item",
         {columns[3]}},
    };
    // Each case is run with the tree on one thread first, then streamed on one and on four
    // threads, then with the tree on four. Whichever of them differs, the label names the
    // documents at fault.
    for (const Equivalence& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir folder;
        Query query;
        query.rowExpression = c.rows;
        query.columns = c.columns;
        for (std::size_t i = 0; i < c.documents.size(); ++i)
            query.files.push_back({folder.write("d" + std::to_string(i) + ".xml", c.documents[i]).string(), true});
        // A file that does not exist closes every list, so each case also compares how a skipped
        // source is reported.
        query.files.push_back({(folder.path() / "missing.xml").string(), true});
        const std::string tree = test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::Never});
        EXPECT_EQ(test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::Always}), tree);
        EXPECT_EQ(test::OutcomeText(query, RunOptions{4, RunOptions::Streaming::Always}), tree);
        EXPECT_EQ(test::OutcomeText(query, RunOptions{4, RunOptions::Streaming::Never}), tree);
        // Two empty texts would be equal as well. This check keeps the comparisons above from
        // passing when a run has told nothing.
        EXPECT_NE(tree, "");
        // The clipboard's copy is read as UTF-8 whatever its first bytes suggest, by both alike.
        query.source = SourceChoice::Clipboard;
        // The scratch path points at the first document, so that the same bytes are read again by
        // way of the clipboard. The file list, with its missing last entry, plays no part in this
        // comparison.
        query.scratchFilePath = query.files.front().path;
        EXPECT_EQ(test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::Always}),
                  test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::Never}));
    }
}

// Rows inside an entity's replacement text are found by reading the source again with another
// parser: its rows are the tree's and its bytes are counted once, whole and in parts.
TEST(QueryRunTest, ASourceReadAgainForItsEntitiesCountsItsBytesOnce) {
    // The entity holds a whole row. Each turn of the loop adds one row written out and one that
    // exists only through the reference, so the 5000 turns make 10000 rows.
    std::string text = "<!DOCTYPE r [<!ENTITY row \"<i n='e'/>\">]><r>";
    for (int i = 0; i < 5000; ++i)
        text += "<i n='" + std::to_string(i) + "'/>&row;";
    text += "</r>";
    TempDir folder;
    Query query;
    query.rowExpression = "//i";
    query.columns = {{"n", "@n"}};
    query.files = {{folder.write("doc.xml", text).string(), true}};
    const std::string tree = test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::Never});
    for (unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads == 1 ? "whole" : "in parts");
        RunOptions options(threads, RunOptions::Streaming::Always);
        // The text has roughly 89,000 bytes, so a part size of 4000 lets the run on three threads
        // cut it into many pieces. A larger size could leave the source in one piece, and the pass
        // would then test the same as the first.
        options.partBytes = 4000;
        EXPECT_EQ(test::OutcomeText(query, options), tree);
        RunControl control;
        ResultTable table;
        // The comparison above takes no control, so the query is run once more to look at the
        // counters. The byte count must equal the length of the text even though the source was
        // read twice.
        RunQuery(query, table, &control, options);
        EXPECT_EQ(table.rowCount(), 10000u);
        EXPECT_EQ(control.rows.load(), 10000u);
        EXPECT_EQ(control.bytesRead.load(), text.size());
    }
}

// A document of `count` rows <i n="k" p="."/>, the row `odd` (when set) with a pattern that is no
// pattern, and `tail` after them.
std::string LongDocument(int count, std::optional<int> odd, const std::string& tail = "</r>") {
    std::string text = "<r>";
    // An optional without a value is equal to no number, so without an odd row every pattern is a
    // plain dot. With odd set to 6000, row 6000 alone gets a lone opening parenthesis, which no
    // regular expression allows.
    for (int k = 0; k < count; ++k)
        text += "<i n='" + std::to_string(k) + "' p='" + (odd == k ? "(" : ".") + "'/>";
    return text + tail;
}

// What a receiver is given, in order.
class RecordingReceiver : public RowReceiver {
public:
    std::vector<std::string> events;
    void takeRows(ResultTable&& rows) override { events.push_back(std::to_string(rows.rowCount())); }
    // The call closes a source: the pieces received since the last settlement are either to be
    // kept or to be taken back. A fate that is neither of these two is recorded as an error.
    void settle(RowsFate fate) override {
        events.push_back(fate == RowsFate::Kept ? "kept" : fate == RowsFate::Withdrawn ? "withdrawn" : "error");
    }
};

// Long sources hand their rows on in pieces while they are read; a source skipped part-way or read
// again by the tree takes them back, so the table is still the tree's.
TEST(QueryRunTest, LongSourcesArriveInPiecesAndMatchTheTree) {
    struct Case {
        const char* label;
        std::vector<std::string> documents;
        const char* rows;
        const char* column;
    };
    // The faults come late on purpose. Pieces hold 4096 rows, as the receiver's events below show,
    // so a source of 9000 rows that fails at row 6000 or at its end has already handed some on. A
    // source that fails within its first piece would have nothing to take back.
    const Case cases[] = {
        {"a source broken after many rows",
         {LongDocument(10000, {}), LongDocument(9000, {}, "<broken>"), LongDocument(5000, {})},
         "//i",
         "@n"},
        {"a predicate that fails late",
         {LongDocument(3000, {}), LongDocument(9000, 6000)},
         "//i[matches(@n, @p)]",
         "@n"},
        {"a column that fails late", {LongDocument(3000, {}), LongDocument(9000, 6000)}, "//i", "matches(@n, @p)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir folder;
        Query query;
        query.rowExpression = c.rows;
        query.columns = {{"c", c.column}};
        for (std::size_t i = 0; i < c.documents.size(); ++i)
            query.files.push_back({folder.write("d" + std::to_string(i) + ".xml", c.documents[i]).string(), true});
        const std::string tree = test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::Never});
        EXPECT_EQ(test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::Always}), tree);
        // With two threads a later source can be read before the earlier one is finished. The
        // limit of a single row ahead brings in the waiting between the pieces, which must not
        // change the outcome.
        RunOptions waiting{2, RunOptions::Streaming::Always};
        waiting.rowsAheadLimit = 1; // a source ahead of the merge waits after every piece
        EXPECT_EQ(test::OutcomeText(query, waiting), tree);
    }

    TempDir folder;
    Query query;
    query.rowExpression = "//i";
    query.columns = {{"n", "@n"}};
    // The second document ends in an open tag instead of closing its root, so its error appears
    // only after all 5000 rows have gone by.
    query.files = {{folder.write("long.xml", LongDocument(10000, {})).string(), true},
                   {folder.write("broken.xml", LongDocument(5000, {}, "<broken>")).string(), true}};
    RecordingReceiver receiver;
    RunQuery(query, receiver, nullptr, RunOptions{1, RunOptions::Streaming::Always});
    // The first source's 10000 rows come as 4096, 4096 and the remaining 1808, and are then kept.
    // The second hands on one full piece of its 5000 rows; the other 904 are not delivered,
    // because the error is met first, and the piece already given is withdrawn.
    const std::vector<std::string> expected = {"4096", "4096", "1808", "kept", "4096", "withdrawn"};
    EXPECT_EQ(receiver.events, expected);
}

// The document is tried with the tree and with the stream, and both have to give exactly these
// cells, one for each row. An empty string means that the column selected nothing or an empty
// value.
struct ModelCase {
    const char* label;
    const char* document;
    const char* rows;
    const char* column;
    std::vector<std::string> cells;
    bool streams = true; // false where the query itself rules the reader out
};

TEST(QueryRunTest, TreeAndStreamSeeTheSameNodes) {
    // Rows far enough apart that a reader has not yet seen the second when it hands out the first.
    const std::string apart = "<r><i n='1'/><p>" + std::string(100000, '.') + "</p><i n='2'/></r>";
    // Item 1 has no Count and item 4 no Type, so tests for a missing child or attribute have
    // something to find. "Count > 500" keeps items 2 and 4 by their 700 and 501; item 3 has two
    // Counts, 12 and 9, and neither is enough.
    const char* items =
        "<r><Item n='1' Type='a'/><Item n='2' Type='b'><Count>700</Count></Item>"
        "<Item n='3' Type='a'><Count>12</Count><Count>9</Count></Item><Item n='4'><Count>501</Count></Item></r>";
    // Rows at several depths, one inside another, under ancestors with prefixes, namespaces and
    // attributes the internal subset defaults.
    const char* orders = "<!DOCTYPE Orders [<!ATTLIST Order Kind CDATA 'std'>]>"
                         "<Orders xmlns='urn:o' xmlns:p='urn:p' xml:lang='en'>"
                         "<Order No='1'><Note>n1</Note><Item n='a'/><Group id='g'><Item n='b'/></Group></Order>"
                         "<p:Order No='2' Kind='rush'><Item n='c'><Item n='d'/></Item></p:Order><Item n='e'/></Orders>";
    // A predicate that yields a number is compared with the row's position: "position() mod 2"
    // gives 1, 0, 1, 0 for four items, and only the first equals its place. Such queries are
    // marked as not streaming. Under orders, ancestors' attributes include defaulted ones: item a
    // sees xml:lang, No and the defaulted Kind, three in all, while item b also sees the group's
    // id and gets 4. The default is declared for Order and does not reach p:Order, which writes
    // its own Kind.
    const ModelCase cases[] = {
        // Attributes defaulted by the internal subset; an external subset is never read.
        {"defaulted attribute",
         "<!DOCTYPE r [<!ATTLIST g w CDATA '50'>]><r><g p='a'/><g w='7'/></r>",
         "//g",
         "@w",
         {"50", "7"}},
        {"defaulted attribute in @*",
         "<!DOCTYPE r [<!ATTLIST g w CDATA '50'>]><r><g p='a'/></r>",
         "//g",
         "@*[2]",
         {"50"}},
        {"external subset on disk read, the internal subset first",
         "<!DOCTYPE r SYSTEM 'outside.dtd' [<!ATTLIST g w CDATA '50'>]><r><g/></r>",
         "//g",
         "concat(@w, ' ', @ext)",
         {"50 from-dtd"}},
        {"external subset missing",
         "<!DOCTYPE r SYSTEM 'missing.dtd' [<!ATTLIST g w CDATA '50'>]><r><g/></r>",
         "//g",
         "@w",
         {"50"}},
        {"external subset on the network",
         "<!DOCTYPE r PUBLIC '-//Q//DTD R//EN' 'http://example.invalid/r.dtd'><r><g w='1'/></r>",
         "//g",
         "@w",
         {"1"}},
        // CDATA is text, merged with the text around it.
        {"CDATA between text",
         "<r><d>as <![CDATA[<Alt>]]> or <![CDATA[<Super>]]>.</d></r>",
         "//d",
         "text()",
         {"as <Alt> or <Super>."}},
        {"CDATA and blanks around it", "<r><e> <![CDATA[x]]> </e></r>", "//e", "text()", {" x "}},
        {"CDATA alone", "<r><c><![CDATA[<x>]]></c></r>", "//c", "node()[last()]", {"<x>"}},
        {"CDATA in mixed content", "<r><m>a<b/><![CDATA[c]]>d</m></r>", "//m", "text()[2]", {"cd"}},
        {"string value over CDATA",
         "<r><d>as <![CDATA[<Alt>]]>.</d></r>",
         "//d",
         "self::*[string() = 'as <Alt>.']",
         {"as <Alt>."}},
        {"sibling of text with CDATA",
         "<r><d>a<![CDATA[b]]>c<i>i</i></d></r>",
         "//d",
         "text()/following-sibling::node()[1]",
         {"i"},
         false},
        {"white-space-only CDATA in element content", "<r><f><![CDATA[ ]]><g>1</g></f></r>", "//f", "node()", {"1"}},
        // White space: dropped in element-only content, kept in mixed content and where preserved.
        {"element-only content", "<r>\n <i>\n  <a>1</a>\n </i>\n</r>", "//i", "node()", {"1"}},
        {"mixed content", "<r><i><a/> <b/>x</i></r>", "//i", "text()", {" "}},
        {"only white space", "<r><i>  </i></r>", "//i", "text()", {"  "}},
        {"comments count as markup", "<r><i> <!--c--> </i></r>", "//i", "text()", {""}},
        {"preserved on the row", "<r><i xml:space='preserve'> <a/></i></r>", "//i", "text()", {" "}},
        {"preserved above the row", "<r xml:space='preserve'><i> <a/></i></r>", "//i", "text()", {" "}},
        {"default again below", "<r xml:space='preserve'><i xml:space='default'> <a/></i></r>", "//i", "text()", {""}},
        {"preserved by a defaulted attribute",
         "<!DOCTYPE r [<!ATTLIST i xml:space (default|preserve) 'preserve'>]><r><i> <a/></i></r>",
         "//i",
         "text()",
         {" "}},
        {"entity replacement text",
         "<!DOCTYPE r [<!ENTITY e '<i> <a/></i>'>]><r><p xml:space='preserve'>&e;</p>&e;</r>",
         "//i",
         "text()",
         {" ", ""}},
        {"declared mixed", "<!DOCTYPE r [<!ELEMENT i (#PCDATA|a)*>]><r><i><a/> <a/></i></r>", "//i", "text()", {" "}},
        {"declared element content", "<!DOCTYPE r [<!ELEMENT i (a)*>]><r><i>  </i></r>", "//i", "node()", {""}},
        // A node's cell is its string value: the white space the tree keeps counts, as string() counts it.
        {"mixed content, the node itself",
         "<r><p>Call <b>John</b> <i>Smith</i></p></r>",
         "//p",
         "",
         {"Call John Smith"}},
        {"mixed content, self", "<r><p>Call <b>John</b> <i>Smith</i></p></r>", "//p", ".", {"Call John Smith"}},
        {"mixed content, string()",
         "<r><p>Call <b>John</b> <i>Smith</i></p></r>",
         "//p",
         "string(.)",
         {"Call John Smith"}},
        {"mixed content deeper down", "<r><p>a <b>b <i>c</i></b>\n<u>d</u></p></r>", "//p", ".", {"a b c\nd"}},
        {"mixed content below the row", "<r><s><p>x <b>y</b> <b>z</b></p></s></r>", "//s", ".", {"x y z"}},
        {"element-only content below the row", "<r><s>\n <b>y</b>\n <b>z</b>\n</s></r>", "//s", ".", {"yz"}},
        {"preserved white space", "<r><s xml:space='preserve'> <b>y</b> </s></r>", "//s", ".", {" y "}},
        // A column's context is the row node alone: position 1 of 1.
        {"position() and last()",
         "<r><i/><i/><i/></r>",
         "//i",
         "concat(name(), last(), position())",
         {"i11", "i11", "i11"}},
        {"last() inside a step", "<r><i><n>1</n><n>2</n></i></r>", "//i", "n[last()]", {"2"}},
        // Names above ASCII right after a path's first '/'.
        {"union of absolute paths",
         "<Каталог><Товар n='1'/><商品 n='2'/><Товар n='3'/></Каталог>",
         "/Каталог/Товар | /Каталог/商品",
         "@n",
         {"1", "2", "3"}},
        {"in parentheses", "<Каталог><Товар n='1'/><Товар n='2'/></Каталог>", "(/Каталог/Товар)[2]", "@n", {"2"}},
        {"in a predicate and a function argument",
         "<Каталог m='2'><Товар n='1'/><Товар n='2'/></Каталог>",
         "//Товар[@n = /Каталог/@m][count(/ Каталог) = 1]",
         "@n",
         {"2"},
         false},
        // A column yielding a string, number or boolean gives its string value.
        {"count", "<r><i><t/><t/><t/></i><i/></r>", "//i", "count(t)", {"3", "0"}},
        {"concat", "<r><i a='x' b='y'/><i b='z'/></r>", "//i", "concat(@a, '-', @b)", {"x-y", "-z"}},
        {"arithmetic",
         "<r><i><Price>2.5</Price><Count>4</Count></i><i><Price>0.1</Price><Count>3</Count></i><i/></r>",
         "//i",
         "Price * Count",
         {"10", "0.30000000000000004", "NaN"}},
        {"numbers without exponent",
         "<r><i><n>3000000000</n><n>0.5</n></i><i><n>-0.000001</n></i><i><n>1</n><n>-1</n></i></r>",
         "//i",
         "sum(n)",
         {"3000000000.5", "-0.000001", "0"}},
        {"boolean", "<r><i x=''/><i/></r>", "//i", "boolean(@x)", {"true", "false"}},
        {"string", "<r><i>  a  b </i></r>", "//i", "normalize-space()", {"a b"}},
        {"division by zero", "<r><i>1</i><i>-1</i></r>", "//i", ". div 0", {"Infinity", "-Infinity"}},
        {"computed from the root", "<r><i/><i/></r>", "//i", "count(//i) = 2", {"true", "true"}, false},
        // Predicates judged on the row alone stream; those that need its place or more keep the tree.
        {"attribute test", items, "//Item[@Type='a']", "@n", {"1", "3"}},
        {"number comparison", items, "//Item[Count > 500]", "@n", {"2", "4"}},
        {"several predicates down a path",
         "<Catalog><Items><Item n='1'><Tags><Tag>x</Tag></Tags><Price currency='EUR'/></Item>"
         "<Item n='2'><Tags><Tag>y</Tag><Tag>x</Tag></Tags><Price currency='USD'/></Item>"
         "<Item n='3'><Tags><Tag>x</Tag></Tags><Price currency='EUR'/></Item></Items>"
         "<Item n='no'><Tags><Tag>x</Tag></Tags><Price currency='EUR'/></Item></Catalog>",
         "/Catalog/Items/Item[Tags/Tag = 'x'][Price/@currency = 'EUR']",
         "@n",
         {"1", "3"}},
        {"a child as a test, not a position", items, "//Item[Count]", "@n", {"2", "3", "4"}},
        {"negation", items, "//Item[not(@Type)]", "@n", {"4"}},
        {"any descendant", "<r><Item n='1'><a><Tag/></a></Item><Item n='2'/></r>", "//Item[.//Tag]", "@n", {"1"}},
        {"string value", items, "//Item[string-length(.) > 2]", "@n", {"2", "3", "4"}},
        {"positions inside the row", items, "//Item[Count[last()] = 9 or Count[1] = 700]", "@n", {"2", "3"}},
        {"string", items, "//Item['x'][concat(@Type, '')]", "@n", {"1", "2", "3"}},
        {"default namespace",
         "<r xmlns='urn:r'><Item n='1'><Tag>x</Tag></Item><Item n='2'/></r>",
         "//Item[Tag = 'x']",
         "@n",
         {"1"}},
        {"nested rows",
         "<r><Item n='1' k='y'><Item n='2' k='y'/><Item n='3'/></Item></r>",
         "//Item[@k]",
         "@n",
         {"1", "2"}},
        {"a position", items, "//Item[2]", "@n", {"2"}},
        {"last()", items, "//Item[last()]", "@n", {"4"}},
        {"last() compared", items, "//Item[last() > 1]", "@n", {"1", "2", "3", "4"}, false},
        {"position() unequal", items, "//Item[position() != 2]", "@n", {"1", "3", "4"}, false},
        {"position() negated", items, "//Item[not(position() = 1)]", "@n", {"2", "3", "4"}, false},
        {"position() in arithmetic", items, "//Item[position() mod 2]", "@n", {"1"}, false},
        {"a predicate after a union",
         "<r><a n='1'/><b n='2' x=''/><b n='3'/></r>",
         "//a | //b[@x]",
         "@n",
         {"1", "2"},
         false},
        {"position() in a test", items, "//Item[@Type and position() > 1]", "@n", {"2", "3"}, false},
        {"a number is a position", items, "//Item[number(@n)]", "@n", {"1", "2", "3", "4"}, false},
        {"arithmetic is a position", items, "//Item[@n - 1]", "@n", {}, false},
        {"a parent's attribute", items, "//Item[../@x]", "@n", {}},
        {"a following row", items, "//Item[following::Item]", "@n", {"1", "2", "3"}, false},
        {"the root", items, "//Item[/r/@x or @n = 4]", "@n", {"4"}, false},
        {"the source's name", items, "//Item[document-uri() != '' and @n = 1]", "@n", {"1"}, false},
        {"a predicate on a step before the row",
         "<r><s k='1'><Item n='1'/></s><s><Item n='2'/></s></r>",
         "//s[@k]/Item",
         "@n",
         {"1"},
         false},
        {"names with dots and dashes", "<r><a.b n='1'><c-d/></a.b><a.b n='2'/></r>", "/r/a.b", "@n", {"1", "2"}},
        // What a reader holds of a row's ancestors: their tags.
        {"an ancestor's name, with its prefix",
         orders,
         "//Item",
         "name(..)",
         {"Order", "Group", "p:Order", "Item", "Orders"}},
        {"ancestors' attributes, defaulted ones too",
         orders,
         "//Item",
         "concat(../@No, '|', ancestor::*[@No][1]/@No, '|', ../@Kind, '|', count(ancestor::*/@*))",
         {"1|1|std|3", "|1||4", "2|2|rush|3", "|2||4", "|||1"}},
        {"an ancestor's namespace", orders, "//Item", "namespace-uri(..)", {"", "", "urn:p", "", ""}},
        {"rows at several depths", orders, "//Item", "count(ancestor::*)", {"2", "3", "2", "3", "1"}},
        {"a row under a row", orders, "//Item", "../@n", {"", "", "", "c", ""}},
        {"a language from the root",
         orders,
         "//Item[lang('en')]",
         "ancestor::*[last()]/@xml:lang",
         {"en", "en", "en", "en", "en"}},
        {"a predicate on ancestors' tags", orders, "//Item[../@No = 2 or name(parent::*) = 'Group']", "@n", {"b", "c"}},
        {"an ancestor's string value", orders, "//Item", "string(..)", {"n1", "", "", "", "n1"}, false},
        // What a reader cannot answer: the rows or a column reaching past the row read so far.
        {"a column from the root", "<r><i n='1'/><i n='2'/></r>", "//i", "//@n", {"1", "1"}, false},
        {"a column after its row", apart.c_str(), "//i", "following::i/@n", {"2", ""}, false},
        {"a relative row expression", "<i n='1'><i n='2'/></i>", "i", "@n", {"1"}, false},
    };
    TempDir folder;
    // The subset is written beside the documents because they name it by a relative path. It also
    // declares a default of 99 for w, but in XML the first declaration of an attribute counts and
    // the internal subset is read first. The expected cell is therefore "50 from-dtd": w from the
    // document, ext from this file.
    folder.write("outside.dtd", "<!ATTLIST g ext CDATA 'from-dtd' w CDATA '99'>");
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.label);
        Query query;
        query.rowExpression = c.rows;
        query.columns = {{"Col", c.column}};
        // Each case writes its document under the same name, so a file holds only the text of the
        // current case when the query runs.
        query.files = {{folder.write("doc.xml", c.document).string(), true}};
        // This pins down whether the query alone allows a reader. A case that moves from one side
        // to the other fails here even if its cells are still right.
        EXPECT_EQ(Streams(query), c.streams);
        // Queries that rule the reader out are run with the streaming option as well; asking for
        // it must still give the right cells and not an error.
        for (auto streaming : {RunOptions::Streaming::Never, RunOptions::Streaming::Always}) {
            SCOPED_TRACE(streaming == RunOptions::Streaming::Never ? "tree" : "stream");
            ResultTable table;
            RunReport report = RunQuery(query, table, nullptr, RunOptions{1, streaming});
            ASSERT_FALSE(report.error) << report.error->describe();
            // The message after the check is built only when the check fails, that is when the
            // list has an entry, so calling front on it is fine here.
            EXPECT_TRUE(report.skipped.empty()) << report.skipped.front().reason;
            std::vector<std::string> cells;
            for (const auto& row : test::RowsOf(table))
                cells.push_back(row.at(1));
            EXPECT_EQ(cells, c.cells);
        }
    }
}

// The document node and the row node must both give the name of their source, whichever way it is
// read. For a file that is the path as it was passed in, and the blank in the name shows that it
// is not escaped as a URI would be.
TEST(QueryRunTest, DocumentUriNamesTheSource) {
    TempDir folder;
    Query query;
    query.rowExpression = "//i";
    query.columns = {{"Source", "document-uri(/)"}, {"Row", "document-uri(.)"}};
    const std::string path = folder.write("a b.xml", "<r><i/></r>").string();
    query.files = {{path, true}};
    for (auto streaming : {RunOptions::Streaming::Never, RunOptions::Streaming::Always}) {
        ResultTable table;
        RunReport report = RunQuery(query, table, nullptr, RunOptions{1, streaming});
        ASSERT_FALSE(report.error) << report.error->describe();
        EXPECT_EQ(test::RowsOf(table), (Rows{{"1", path, path}}));
        // The same file, read as the clipboard's copy, must not give away the scratch path: the
        // cell says "Clipboard" instead.
        query.source = SourceChoice::Clipboard;
        query.scratchFilePath = path;
        report = RunQuery(query, table, nullptr, RunOptions{1, streaming});
        ASSERT_FALSE(report.error) << report.error->describe();
        EXPECT_EQ(test::RowsOf(table), (Rows{{"1", "Clipboard", "Clipboard"}}));
        // The query outlives the pass, so the source is set back; otherwise the streamed pass
        // would start with the clipboard and miss the check on the path.
        query.source = SourceChoice::Files;
    }
}

// The prefix str is bound to a module of string functions unless a document declares it. The three
// runs show an element found by the document's own binding, a module function hidden by that
// binding, and the same function at work when no source declares the prefix.
TEST(QueryRunTest, ADocumentsOwnPrefixWinsOverAFunctionModules) {
    const std::string own = "<r xmlns:str='urn:s'><str:x>own</str:x></r>";
    auto outcome = RunOver({own}, "//str:x", {{"x", "."}});
    ASSERT_FALSE(outcome.report.error) << outcome.report.error->describe();
    EXPECT_EQ(outcome.rows, (Rows{{"1", "own"}}));

    // The document ties str to urn:s, where no function is known, so the call fails as
    // unregistered instead of falling back to the module.
    outcome = RunOver({own}, "/r", {{"padded", "str:padding(2, '-')"}});
    ASSERT_TRUE(outcome.report.error);
    EXPECT_EQ(outcome.report.error->message, "Unregistered function");

    // Without a declaration in the source the prefix means the module again, and padding to a
    // length of 2 with a dash gives "--".
    outcome = RunOver({"<r/>"}, "/r", {{"padded", "str:padding(2, '-')"}});
    ASSERT_FALSE(outcome.report.error) << outcome.report.error->describe();
    EXPECT_EQ(outcome.rows, (Rows{{"1", "--"}}));
}

TEST(QueryRunTest, ParallelRunsMatchTheSequentialRun) {
    TempDir folder;
    Query query;
    query.rowExpression = "//i";
    query.columns = {{"n", "@n"}, {"p", "o:p"}};
    // The remainders mix the kinds of source so that threads finish out of step. File i has i % 7
    // rows, so files 0, 7 and 14 have none; files 4, 13, 22 and 31 are malformed; files 3, 14, 25
    // and 36 are unchecked. File 5 gives the rows 5.0 to 5.4, so each cell tells where it came
    // from.
    for (int i = 0; i < 40; ++i) {
        std::string text = "<r xmlns:o='urn:o'>";
        for (int row = 0; row < i % 7; ++row)
            text += "<i n='" + std::to_string(i) + "." + std::to_string(row) + "'><o:p>" + std::to_string(row) +
                    "</o:p></i>";
        text += i % 9 == 4 ? "<broken>" : "</r>";
        query.files.push_back({folder.write("f" + std::to_string(i) + ".xml", text).string(), i % 11 != 3});
    }
    // The streamed run on one thread sets the expected text. The runs on two and eight threads
    // must match it to the letter, with rows, numbers and skipped sources in the order of the list
    // and not in the order in which the threads finish.
    const std::string sequential = test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::Always});
    EXPECT_EQ(test::OutcomeText(query, RunOptions{2, RunOptions::Streaming::Always}), sequential);
    EXPECT_EQ(test::OutcomeText(query, RunOptions{8, RunOptions::Streaming::Always}), sequential);

    // An error in one source ends the run at that source, however many threads run ahead.
    query.files[17] = {folder.write("error.xml", "<r><i n='e'/></r>").string(), true};
    // A string literal cannot be part of a union, so evaluating this column for a row ends the run
    // with a type error.
    query.columns[1].xpath = "@n | 'x'";
    const std::string stopped = test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::Always});
    // The reference itself is checked for the error first, since two runs that both missed it
    // would also agree with each other.
    EXPECT_NE(stopped.find("error Invalid type"), std::string::npos);
    EXPECT_EQ(test::OutcomeText(query, RunOptions{8, RunOptions::Streaming::Always}), stopped);
}

} // namespace
} // namespace quintarel
