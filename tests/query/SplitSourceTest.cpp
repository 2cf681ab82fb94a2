#include "SameBytes.h"
#include "TestCompression.h"
#include "TestFiles.h"
#include "query/QueryRun.h"
#include "query/RunHelpers.h"
#include "xml/ReadControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>

namespace quintarel {
namespace {

// What a run gave as text, how many parts it started and whether it then read the source on one thread.
struct Read {
    std::string text;
    std::size_t parts = 0;
    bool givenUp = false;
};

Query QueryOver(const std::filesystem::path& path, const std::string& rows, const std::vector<QueryColumn>& columns) {
    Query query;
    query.rowExpression = rows;
    query.columns = columns;
    query.files.push_back({path.string(), true});
    return query;
}

// Reads in parts of `partBytes` on three threads (1: cut at every row that may start a part).
Read ReadSplit(const Query& query, std::uint64_t partBytes = 1) {
    std::atomic<std::size_t> parts{0};
    std::atomic<bool> givenUp{false};
    RunOptions options(3, RunOptions::Streaming::Always);
    options.partBytes = partBytes;
    options.faultHook = [&](RunStage stage, std::size_t) {
        parts += stage == RunStage::PartStart;
        givenUp = givenUp || stage == RunStage::SplitGivenUp;
    };
    Read read;
    read.text = test::OutcomeText(query, options);
    read.parts = parts.load();
    read.givenUp = givenUp.load();
    return read;
}

std::string ReadOnOneThread(const Query& query) {
    return test::OutcomeText(query, RunOptions(1, RunOptions::Streaming::Always));
}

// How a document is read: in parts to its end, whole (in one part at the most), or in parts that are
// given up for the one-thread read (where a doubtful one may be found so before any part starts).
enum class Cut { Yes, No, GivenUp };

// Read in parts of each size, the query gives the one-thread read through parts to the end.
void ExpectSplitReadAsOnOneThread(const Query& query, std::initializer_list<std::uint64_t> partSizes) {
    const std::string oneThread = ReadOnOneThread(query);
    for (std::uint64_t partBytes : partSizes) {
        SCOPED_TRACE("parts of " + std::to_string(partBytes) + " bytes");
        const Read parts = ReadSplit(query, partBytes);
        EXPECT_TRUE(test::SameBytes(parts.text, oneThread));
        EXPECT_GT(parts.parts, 1u);
        EXPECT_FALSE(parts.givenUp);
    }
}

struct SplitCase {
    const char* what;
    std::string document;
    const char* rows;
    std::vector<QueryColumn> columns;
    Cut cut;
};

std::string Utf16LittleEndian(std::string_view ascii) {
    std::string bytes = "\xFF\xFE";
    for (char c : ascii)
        bytes.append({c, '\0'});
    return bytes;
}

// Rows numbered 1 to `count`, in groups under two levels of ancestors.
std::string ManyRows(int count) {
    std::string text = "<r>";
    for (int i = 1; i <= count; ++i) {
        if (i % 100 == 1)
            text += "<g n=\"" + std::to_string(i / 100) + "\">";
        text += "<Item n=\"" + std::to_string(i) + "\">" + std::to_string(i * 7) + "</Item>";
        if (i % 100 == 0 || i == count)
            text += "</g>";
    }
    return text + "</r>";
}

const std::vector<QueryColumn> kItemColumns = {{"n", "@n"}, {"text", "."}};

// One attribute more than an element may have, as they stand in a start tag.
std::string TooManyAttributes() {
    std::string attributes;
    for (std::size_t i = 0; i <= xml::kMaxAttributesPerElement; ++i)
        attributes += " a" + std::to_string(i) + "=''";
    return attributes;
}

// Each document is cut before every row it may be cut at and read part by part; its rows, skips
// and errors are the one-thread read's, byte for byte, and it is read in parts exactly where it may.
TEST(SplitSourceTest, SplitReadGivesTheOneThreadReadAtEveryBoundary) {
    const SplitCase cases[] = {
        {"plain",
         "<?xml version=\"1.0\"?><Catalog><Items><Item n=\"1\"><Name>a</Name></Item><Item n=\"2\"/>"
         "<Item n=\"3\">c</Item></Items></Catalog>",
         "/Catalog/Items/Item",
         {{"n", "@n"}, {"name", "Name"}, {"text", "."}},
         Cut::Yes},
        {"comment, CDATA and PI holding a row's tag",
         "<r><Item n=\"1\"><![CDATA[<Item n=\"x\"/>]]></Item><!-- <Item n=\"y\"/> --><Item n=\"2\"/>"
         "<?pi <Item n=\"z\"/> ?><Item n=\"3\">a<![CDATA[]]>b</Item></r>",
         "//Item", kItemColumns, Cut::Yes},
        {"quoted '>' and '/>'", "<r><Item n=\"a>b\"/><Item n='/>'>x</Item><Item n=\"'\"/></r>", "//Item", kItemColumns,
         Cut::Yes},
        {"internal subset: entities and attribute defaults",
         "<!DOCTYPE r [\n<!ENTITY who \"World &#38;#38; co\">\n<!ATTLIST Item kind CDATA \"plain\">\n"
         "<!ENTITY row \"<Item n='e'>&who;</Item>\"><!-- ]> -->\n]>\n<r><Item n=\"1\">&who;</Item><Item n=\"2\" "
         "kind=\"own\"/>&row;<Item n=\"3\"/></r>",
         "//Item",
         {{"n", "@n"}, {"kind", "@kind"}, {"text", "."}},
         Cut::Yes},
        {"namespaces on the root and on ancestors",
         "<r xmlns=\"urn:a\" xmlns:p=\"urn:p\"><Items xmlns:q=\"urn:q1\"><Item n=\"1\"><q:x/></Item><Item "
         "n=\"2\"><q:x/>"
         "</Item></Items><Items xmlns:q=\"urn:q2\" xmlns=\"urn:b\"><Item n=\"3\"><q:x/><p:y/></Item><Item "
         "n=\"4\"><q:x/>"
         "</Item></Items></r>",
         "//Item",
         {{"n", "@n"}, {"q", "namespace-uri(*[1])"}, {"p", "namespace-uri(*[2])"}},
         Cut::Yes},
        {"xml:space and xml:lang on an ancestor",
         "<r><Items xml:space=\"preserve\" xml:lang=\"de\"><Item n=\"1\"> <a/> </Item><Item n=\"2\"> <a/> "
         "</Item></Items>"
         "<Items><Item n=\"3\"> <a/> </Item><Item n=\"4\"> <a/> </Item></Items></r>",
         "//Item",
         {{"n", "@n"}, {"nodes", "count(node())"}},
         Cut::Yes},
        {"nested rows",
         "<r><Item n=\"1\"><Item n=\"1.1\"/><Item n=\"1.2\"/></Item><Item n=\"2\"><x><Item n=\"2.1\"/></x>"
         "</Item><Item n=\"3\"/></r>",
         "//Item", kItemColumns, Cut::Yes},
        {"rows at different depths and paths that leave some out",
         "<r><Item n=\"0\"/><g><Item n=\"1\"/><h><Item n=\"2\"/></h><Item n=\"3\"/></g><g><Item n=\"4\"/></g></r>",
         "/r/g/Item | //h/Item", kItemColumns, Cut::Yes},
        {"prefixed elements of the row's name",
         "<r xmlns:p=\"urn:p\"><p:Item n=\"x\"/><Item n=\"1\"/><p:Item n=\"y\"/>"
         "<Item n=\"2\"/></r>",
         "//Item", kItemColumns, Cut::Yes},
        {"ISO-8859-1 declared",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><Item n=\"caf\xE9\">\xE9t\xE9</Item>"
         "<Item n=\"2\">\xFC</Item></r>",
         "//Item", kItemColumns, Cut::Yes},
        {"UTF-8 byte-order mark, comments and PIs around the root",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- a --><?pi x?><r><Item n=\"1\"/><Item n=\"\xC3\xA9\"/></r><!-- b "
         "--><?c?>",
         "//Item", kItemColumns, Cut::Yes},
        {"CRLF line ends",
         "<r>\r\n<Item n=\"1\">a\r\nb</Item>\r\n<Item n=\"2\" t=\"x\r\ny\"/>\r\n<Item\r\nn=\"3\"/></r>\r\n",
         "//Item",
         {{"n", "@n"}, {"text", "."}, {"t", "@t"}},
         Cut::Yes},
        {"UTF-16",
         Utf16LittleEndian("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r><Item n=\"1\"/><Item n=\"2\"/></r>"),
         "//Item", kItemColumns, Cut::No},
        {"EBCDIC declared", "<?xml version=\"1.0\" encoding=\"IBM037\"?><r><Item n=\"1\"/></r>", "//Item", kItemColumns,
         Cut::No},
        {"external DTD", "<!DOCTYPE r SYSTEM \"parts.dtd\"><r><Item n=\"1\">&ext;</Item><Item n=\"2\"/></r>", "//Item",
         kItemColumns, Cut::No},
        {"parameter entity",
         "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e 'x'>\">%p;]><r><Item n=\"1\">&e;</Item><Item/></r>", "//Item",
         kItemColumns, Cut::No},
        {"the root is a row", "<Item n=\"0\"><Item n=\"1\"/><Item n=\"2\"/></Item>", "//Item", kItemColumns, Cut::No},
        {"mismatched end tag", "<r><Item n=\"1\"/><Item n=\"2\"></Itemx><Item n=\"3\"/></r>", "//Item", kItemColumns,
         Cut::GivenUp},
        {"cut short", "<r><Item n=\"1\"/><Item n=\"2\"/><Item n=\"3\"", "//Item", kItemColumns, Cut::GivenUp},
        {"duplicate attribute in a late part", "<r><Item n=\"1\"/><Item n=\"2\"/><Item n=\"3\" n=\"4\"/></r>", "//Item",
         kItemColumns, Cut::GivenUp},
        {"too many attributes in a late part",
         "<r><Item n=\"1\"/><Item n=\"2\"/><Item n=\"3\"" + TooManyAttributes() + "/><Item n=\"4\"/></r>", "//Item",
         kItemColumns, Cut::GivenUp},
        {"too many attributes in an entity's value",
         "<!DOCTYPE r [<!ENTITY e \"<x" + TooManyAttributes() + "/>\">]><r><Item n=\"1\">&e;</Item><Item/></r>",
         "//Item", kItemColumns, Cut::No},
        {"undeclared entity in a late part", "<r><Item n=\"1\"/><Item n=\"2\"/><Item n=\"3\">&nope;</Item></r>",
         "//Item", kItemColumns, Cut::GivenUp},
        {"second root", "<r><Item n=\"1\"/><Item n=\"2\"/></r><r><Item n=\"3\"/></r>", "//Item", kItemColumns,
         Cut::GivenUp},
        {"column error in a late part",
         "<r><Item p=\"a\"/><Item p=\"b\"/><Item p=\"(\"/><Item p=\"c\"/></r>",
         "//Item",
         {{"p", "@p"}, {"m", "matches('abc', @p)"}},
         Cut::GivenUp},
        {"columns reading the ancestors' tags",
         "<!DOCTYPE r [<!ATTLIST g k CDATA \"d\">]><r a=\"1\"><g n=\"x\"><Item n=\"1\"/><Item n=\"2\"/></g>"
         "<g n=\"y\" k=\"own\"><h><Item n=\"3\"/></h><Item n=\"4\"/></g></r>",
         "//Item",
         {{"n", "@n"}, {"up", "concat(name(..), ../@n, ../@k, count(ancestor::*), ancestor::r/@a)"}},
         Cut::Yes},
        {"a position counted per parent", "<r><g><Item n=\"1\"/><Item n=\"2\"/></g><g><Item n=\"3\"/></g></r>",
         "//Item[last()]", kItemColumns, Cut::No},
        {"filter and column", "<r><Item n=\"1\"/><Item n=\"2\"/><Item n=\"3\"/><Item n=\"4\"/></r>", "//Item[@n != 2]",
         kItemColumns, Cut::Yes},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir folder;
        folder.write("parts.dtd", "<!ENTITY ext \"from outside\">");
        const Query query = QueryOver(folder.write("doc.xml", c.document), c.rows, c.columns);
        const Read parts = ReadSplit(query);
        EXPECT_TRUE(test::SameBytes(parts.text, ReadOnOneThread(query)));
        EXPECT_EQ(parts.givenUp, c.cut == Cut::GivenUp);
        if (c.cut != Cut::GivenUp) {
            EXPECT_EQ(parts.parts > 1, c.cut == Cut::Yes) << parts.parts << " parts";
        }
    }
}

// The files the other tests read, each cut before every row and into parts of 150 bytes.
TEST(SplitSourceTest, RealFilesReadSplitAsOnOneThread) {
    const std::filesystem::path root = QUINTAREL_SOURCE_DIR;
    test::TempDir folder;
    std::string corpus = "<Items>\n";
    for (int j = 1; j <= 25; ++j)
        corpus += "  <Item Name=\"file 3 item " + std::to_string(j) + "\" Size=\"" + std::to_string(3 * j) + "\"/>\n";
    corpus += "</Items>\n";
    const struct {
        std::filesystem::path path;
        const char* rows;
        std::vector<QueryColumn> columns;
    } files[] = {
        {root / "examples/catalog.xml",
         "//Item",
         {{"Name", "@Name"}, {"Count", "Count"}, {"Currency", "Price/@currency"}, {"Title", "Title"}, {"all", "."}}},
        {root / "tests/data/quintarel_de.ts", "//message", {{"source", "source"}, {"translation", "translation"}}},
        {root / "src/translations/quintarel.ts",
         "/TS/context/message",
         {{"file", "location/@filename"}, {"source", "source"}, {"translation", "translation"}}},
        {root / "tests/xpath/regex-cases.xml",
         "//case",
         {{"pattern", "@pattern"}, {"input", "@input"}, {"replacement", "@replacement"}}},
        {folder.write("source-3.xml", corpus), "//Item", {{"Name", "@Name"}, {"Size", "@Size"}}},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.path.string());
        const Query query = QueryOver(file.path, file.rows, file.columns);
        ASSERT_NE(ReadOnOneThread(query).find('|'), std::string::npos) << "no rows";
        ExpectSplitReadAsOnOneThread(query, {1, 150});
    }
}

// Big parts that hand their rows on in several pieces, and many small ones: the rows come in
// document order, numbered on across parts.
TEST(SplitSourceTest, RowsComeInDocumentOrderWhateverThePartSize) {
    test::TempDir folder;
    const Query query = QueryOver(folder.write("doc.xml", ManyRows(20000)), "//Item", kItemColumns);
    ExpectSplitReadAsOnOneThread(query, {1000, 300000});
}

// A source bigger than the scan reads at a time (a megabyte): markup whose end straddles where one
// read ends and the next begins, and ancestors opened long before the cut, whose start tags the
// parts still need.
TEST(SplitSourceTest, MarkupAcrossTheScansReadsIsCutAsOnOneThread) {
    const std::string megabyte(std::size_t{1} << 20, 'v');
    std::string document = "<!DOCTYPE r [<!ENTITY big \"" + megabyte + "\"><!ATTLIST Item k CDATA \"d\">]>\n";
    // Fills the document up to one byte before the `mebibytes`th megabyte's end.
    const auto fillTo = [&](std::size_t mebibytes) { document.append((mebibytes << 20) - 1 - document.size(), 'v'); };
    document += "<r><g a=\"" + megabyte + "\" b='x'><Item n=\"1\">&big;</Item><!-- <Item n=\"c\"> ";
    fillTo(3);
    document += "--><Item n=\"2\"><![CDATA[<Item n=\"d\"/>";
    fillTo(4);
    document += "]]></Item><?pi ";
    fillTo(5);
    document += "?><h " + std::string(3000, ' ') + "><Item n=\"3\" k=\"" + megabyte + "\"/>";
    for (int i = 4; i <= 40; ++i)
        document += "<Item n=\"" + std::to_string(i) + "\">" + std::string(700, 't') + "</Item>";
    document += "</h></g></r>\n";
    test::TempDir folder;
    const Query query = QueryOver(folder.write("doc.xml", document), "//Item",
                                  {{"n", "@n"},
                                   {"k", "string-length(@k)"},
                                   {"text", "string-length(.)"},
                                   {"up", "concat(name(..), string-length(ancestor::g/@a), ancestor::g/@b)"}});
    ExpectSplitReadAsOnOneThread(query, {1, 300000});
}

// A source that shrinks while its parts are read (a log rotated, a file rewritten) ends the read of
// its parts and is read again on one thread, which tells what is wrong with it: never a crash.
TEST(SplitSourceTest, SourceCutShortWhileReadInPartsIsToldAsOnOneThread) {
    test::TempDir folder;
    const std::string document = ManyRows(60000);
    const auto path = folder.write("doc.xml", document);
    const Query query = QueryOver(path, "//Item", kItemColumns);
    RunOptions options(2, RunOptions::Streaming::Always);
    options.partBytes = 1000;
    std::atomic<bool> truncated{false};
    options.faultHook = [&](RunStage stage, std::size_t part) {
        if (stage == RunStage::PartStart && part == 1 && !truncated.exchange(true))
            std::filesystem::resize_file(path, document.size() / 2);
    };
    const std::string text = test::OutcomeText(query, options);
    EXPECT_TRUE(truncated.load());
    EXPECT_TRUE(test::SameBytes(text, ReadOnOneThread(query)));
}

// Compressed content is decompressed as it is scanned and held in the parts: the rows are the
// one-thread read's, the progress adds up to the file's own bytes, and damaged data is told as on
// one thread.
TEST(SplitSourceTest, CompressedSourcesAreCutAsOnOneThread) {
    const std::string document = ManyRows(20000);
    std::string bzip2Streams;
    for (std::size_t at = 0; at < document.size(); at += 50000)
        bzip2Streams += test::Bzip2ed(std::string_view(document).substr(at, 50000));
    const std::string gzip = test::Gzipped(document);
    const std::pair<const char*, std::string> files[] = {
        {"gzip", gzip},
        {"xz", test::Xzed(document)},
        {"zstd", test::Zstded(document)},
        {"bzip2 in streams", bzip2Streams},
    };
    test::TempDir folder;
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        const Query query = QueryOver(folder.write("doc.xml.z", bytes), "//Item", kItemColumns);
        ExpectSplitReadAsOnOneThread(query, {1000, 300000});
        RunControl control;
        RunOptions options(2, RunOptions::Streaming::Always);
        options.partBytes = 1000;
        ResultTable table;
        (void)RunQuery(query, table, &control, options);
        EXPECT_EQ(table.rowCount(), 20000u);
        EXPECT_EQ(control.bytesRead.load(), bytes.size());
    }
    const Query damaged =
        QueryOver(folder.write("cut.xml.gz", gzip.substr(0, gzip.size() * 2 / 3)), "//Item", kItemColumns);
    const Read parts = ReadSplit(damaged, 1000);
    EXPECT_TRUE(parts.givenUp);
    EXPECT_TRUE(test::SameBytes(parts.text, ReadOnOneThread(damaged)));
}

// A part that fails for any reason leaves the source to the one-thread read, its progress counted once.
TEST(SplitSourceTest, FailedPartLeavesTheSourceToOneThread) {
    test::TempDir folder;
    const std::string document = ManyRows(500);
    const Query query = QueryOver(folder.write("doc.xml", document), "//Item", kItemColumns);
    for (std::size_t failing : {0, 3, 40}) {
        SCOPED_TRACE(failing);
        RunControl control;
        RunOptions options(2, RunOptions::Streaming::Always);
        options.partBytes = 200;
        std::atomic<std::size_t> parts{0};
        options.faultHook = [&](RunStage stage, std::size_t part) {
            if (stage == RunStage::PartStart && ++parts && part == failing)
                throw std::runtime_error("a part fails");
        };
        ResultTable table;
        const RunReport report = RunQuery(query, table, &control, options);
        ASSERT_FALSE(report.error) << report.error->describe();
        EXPECT_GT(parts.load(), failing);
        EXPECT_EQ(table.rowCount(), 500u);
        EXPECT_EQ(table.cell(499, 0), "500");
        EXPECT_EQ(control.bytesRead.load(), document.size());
        EXPECT_EQ(control.rows.load(), 500u);
    }
}

// Cancelled while a part starts, the run ends cancelled without rows; read to its end, the parts'
// bytes add up to the source's size.
TEST(SplitSourceTest, SplitReadReportsProgressAndStopsOnCancel) {
    test::TempDir folder;
    const std::string document = ManyRows(2000);
    const Query query = QueryOver(folder.write("doc.xml", document), "//Item", kItemColumns);
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "read to the end");
        RunControl control;
        RunOptions options(2, RunOptions::Streaming::Always);
        options.partBytes = 1000;
        std::atomic<std::size_t> parts{0};
        options.faultHook = [&](RunStage stage, std::size_t part) {
            if (stage == RunStage::PartStart && ++parts && cancel && part == 5)
                control.requestCancel();
        };
        ResultTable table;
        const RunReport report = RunQuery(query, table, &control, options);
        EXPECT_EQ(report.cancelled, cancel);
        EXPECT_EQ(table.rowCount(), cancel ? 0u : 2000u);
        EXPECT_GT(parts.load(), 5u);
        if (cancel) {
            EXPECT_LT(parts.load(), 20u) << "the parts after the cancel did not stop";
        } else {
            EXPECT_EQ(control.bytesRead.load(), document.size());
            EXPECT_EQ(control.rows.load(), 2000u);
        }
    }
}

// Without a part size asked for, a small source, or one run without threads to spare, is read on one thread.
TEST(SplitSourceTest, SmallSourcesAndBusyRunsAreNotCut) {
    test::TempDir folder;
    const Query query = QueryOver(folder.write("doc.xml", ManyRows(2000)), "//Item", kItemColumns);
    EXPECT_EQ(ReadSplit(query, 0).parts, 0u);
    RunOptions options(1, RunOptions::Streaming::Always);
    options.partBytes = 1;
    std::atomic<std::size_t> parts{0};
    options.faultHook = [&](RunStage stage, std::size_t) { parts += stage == RunStage::PartStart; };
    (void)test::OutcomeText(query, options);
    EXPECT_EQ(parts.load(), 0u);
}

} // namespace
} // namespace quintarel
