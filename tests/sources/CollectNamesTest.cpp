/*
 * Checks how element and attribute names are gathered from XML sources, and how clipboard text is
 * stored as a scratch file and read back. Names go into a SourceNames, which CollectNames can fill
 * over several calls and whose lists come out sorted and without repeats. The scratch file tests
 * cover the text conversion first and then the whole path: written to disk, queried, and scanned
 * for names.
 */
#include "sources/CollectNames.h"
#include "TestCompression.h"
#include "TestFiles.h"
#include "query/QueryRun.h"
#include "query/RunHelpers.h"
#include "sources/ScratchFile.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

using test::TempDir;
using Names = std::vector<std::string>;

// The documents are written as d0.xml, d1.xml and so on and scanned in that order, which matters
// because the first spelling met is the one kept.
struct NamesCase {
    const char* label;
    std::vector<std::string> documents;
    Names elements;
    Names attributes;
};

TEST(CollectNamesTest, GathersElementAndAttributeNames) {
    // Names that differ only in case count as one: Item and item give "Item". An element's
    // attributes are taken from the last, so ZETA is met before Zeta and stays. Attributes
    // starting with xmlns in any case are dropped, XMLNSX too. Sorting puts "b" before "_", as if
    // letters were capitals. The compressed sources are named .xml as well, so they must be told
    // by their content.
    const NamesCase cases[] = {
        {"case and xmlns rules",
         {"<Item xmlns='urn:d' xmlns:xsi='urn:x' Name='a' xsi:type='t'><item XMLNSX='1' xmlnsy='2' b='3'/></Item>"},
         {"Item"},
         {"b", "Name", "xsi:type"}},
        {"prefixes kept, default namespace plain",
         {"<r xmlns='urn:d' xmlns:p='urn:p'><p:Line p:n='1'/><Line/></r>"},
         {"Line", "p:Line", "r"},
         {"p:n"}},
        {"attributes taken last to first", {"<a Zeta='1' ZETA='2'/>"}, {"a"}, {"ZETA"}},
        {"first spelling over the sources in order", {"<B><a/></B>", "<b><A x='1'/></b>"}, {"a", "B"}, {"x"}},
        {"sorted by text order, bytes above ASCII last",
         {"<\xD0\x96><b/><A/><_/></\xD0\x96>"},
         {"A", "b", "_", "\xD0\x96"},
         {}},
        {"a file that does not parse adds nothing", {"<ok/>", "<a><b c='1'></a>"}, {"ok"}, {}},
        {"attributes defaulted by the internal subset",
         {"<!DOCTYPE r SYSTEM 'missing.dtd' [<!ATTLIST g w CDATA '50'>]><r><g p='a'/></r>"},
         {"g", "r"},
         {"p", "w"}},
        {"entities expanded", {"<!DOCTYPE a [<!ENTITY e '<inner k=\"v\"/>'>]><a>&e;</a>"}, {"a", "inner"}, {"k"}},
        {"bzip2 and zstd sources",
         {test::Bzip2ed("<b2 k='1'/>") + test::Bzip2ed(""), test::Zstded("<zs/>")},
         {"b2", "zs"},
         {"k"}},
    };
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir folder;
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < c.documents.size(); ++i)
            paths.push_back(folder.write("d" + std::to_string(i) + ".xml", c.documents[i]).string());
        SourceNames names = CollectNamesOfSources(paths, xml::Decoding::ByDeclaration);
        EXPECT_EQ(names.elements.names(), c.elements);
        EXPECT_EQ(names.attributes.names(), c.attributes);
    }
}

TEST(CollectNamesTest, TakesOnlyTheFirstElevenSources) {
    TempDir folder;
    std::vector<std::string> paths;
    for (int i = 1; i <= 15; ++i)
        paths.push_back(folder.write("f" + std::to_string(i) + ".xml", "<e" + std::to_string(i) + "/>").string());
    // The fourth path leads nowhere but still uses up one of the eleven places: ten names are
    // found, and e12 does not move up.
    paths[3] = (folder.path() / "missing.xml").string();
    SourceNames names = CollectNamesOfSources(paths, xml::Decoding::ByDeclaration);
    EXPECT_EQ(names.elements.names(),
              (Names{"e1", "e10", "e11", "e2", "e3", "e5", "e6", "e7", "e8", "e9"})); // text order: '1' < '2'
}

// A scan asked to stop adds nothing, as a file that does not parse adds nothing.
TEST(CollectNamesTest, AStoppedScanAddsNothing) {
    TempDir folder;
    const auto path = folder.write("a.xml", "<a><b c='1'/></a>");
    std::stop_source stop;
    stop.request_stop();
    SourceNames names;
    CollectNames(path, xml::Decoding::ByDeclaration, names, stop.get_token());
    EXPECT_TRUE(names.elements.names().empty());
    // The same file and the same SourceNames without a stop request: the empty result above came
    // from the stop, and the object can still be filled.
    CollectNames(path, xml::Decoding::ByDeclaration, names);
    EXPECT_EQ(names.elements.names(), (Names{"a", "b"}));
}

// A lone CR, a lone LF and a CR LF pair each end one line, and a last line without an ending gets
// one. The text stops at the first zero byte: of the five characters a, LF, b, zero, c, only the
// first three count.
TEST(ScratchFileTest, HoldsTheClipboardTextLineByLine) {
    EXPECT_EQ(ScratchFileText(""), "");
    EXPECT_EQ(ScratchFileText("a"), "a\r\n");
    EXPECT_EQ(ScratchFileText("a\nb\r\nc\rd\n"), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(ScratchFileText("a\n\nb"), "a\r\n\r\nb\r\n");
    EXPECT_EQ(ScratchFileText(std::string_view("a\nb\0c", 5)), "a\r\nb\r\n");
}

TEST(ScratchFileTest, ReadsBackAsTheClipboardTextWhateverItsDeclarationSays) {
    TempDir folder;
    // The bytes are UTF-8 although the declaration names windows-1251. The declaration stays in
    // the file, so reading by it would garble the letters; the clipboard source has to override
    // it.
    const std::string clipboard =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
        "<r><i n=\"\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C\">\xD1\x87\xD0\xB0\xD0\xB9</i></r>";
    auto scratch = folder.path() / "Temp.xml";
    ASSERT_TRUE(WriteScratchFile(scratch, clipboard));

    Query query;
    query.rowExpression = "//i";
    query.columns = {{"n", "@n"}, {"text", ""}};
    query.source = SourceChoice::Clipboard;
    query.scratchFilePath = scratch.string();
    ResultTable table;
    RunReport report = RunQuery(query, table);
    ASSERT_FALSE(report.error);
    ASSERT_TRUE(report.skipped.empty()) << report.skipped[0].reason;
    EXPECT_EQ(test::RowsOf(table),
              (test::Rows{{"1", "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C", "\xD1\x87\xD0\xB0\xD0\xB9"}}));

    // Outside a query nothing tells the scan that this is the scratch file, so the caller passes
    // Utf8 itself.
    SourceNames names;
    CollectNames(scratch, xml::Decoding::Utf8, names);
    EXPECT_EQ(names.attributes.names(), (Names{"n"}));
    EXPECT_EQ(names.elements.names(), (Names{"i", "r"}));

    EXPECT_FALSE(WriteScratchFile(folder.path() / "missing" / "Temp.xml", "x"));
}

} // namespace
} // namespace quintarel
