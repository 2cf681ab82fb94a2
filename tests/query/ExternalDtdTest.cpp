/*
 * Checks which declarations outside a document take effect when it is read, and what is reported
 * when one is not read. Dblp builds small documents around a DOCTYPE whose DTD supplies both an
 * entity and an attribute default, so a single row shows whether the DTD was used. The first test
 * runs each document as a tree and as a stream and joins cells and skip reasons into one string to
 * compare. The second puts the same DTD to CollectNamesOfSources and xml::ScanElements, which work
 * without a query.
 */
#include "query/QueryRun.h"
#include "query/RunHelpers.h"
#include "sources/CollectNames.h"
#include "xml/XmlScan.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

// Each declaration leaves its own trace in a row: &#246; is U+00F6, the bytes C3 B6 in UTF-8, and
// lang appears on an author element that does not write it.
constexpr const char* kDtd = "<!ENTITY ouml '&#246;'>\n"
                             "<!ATTLIST author lang CDATA 'de'>\n";

std::string Dblp(const std::string& doctype, const std::string& body = "<author>J&ouml;rg</author>") {
    return "<?xml version='1.0'?>\n" + doctype + "\n<dblp>" + body + "</dblp>";
}

// A document, the value given to options.read.externalDtd for it, and what must come out.
struct DtdCase {
    const char* label;
    std::string document;
    bool externalDtd;
    std::string expected; // the cells of the one row, or the skip reason
};

// What a source reads of its DTD, tree and streamed alike: "Jörg" and the attribute default come
// from a DTD on the local disk; nothing else outside the source is read, and a reference left
// undeclared skips the source naming the entity, never drops out of the text.
TEST(ExternalDtdTest, ReadsOnlyALocalDtdSubset) {
    test::TempDir folder;
    folder.write("dblp.dtd", kDtd);
    // The DTD names chars.ent relative to itself: the file is in the subfolder and not beside the
    // document. Its default is 'fr' rather than 'de', so the cell tells which DTD was read.
    folder.write("sub dir/nested.dtd",
                 "<!ENTITY % chars SYSTEM 'chars.ent'> %chars; <!ATTLIST author lang CDATA 'fr'>");
    folder.write("sub dir/chars.ent", "<!ENTITY ouml '&#246;'>");
    // This file exists, so the refusal of the external general entity can't be put down to a
    // missing file.
    folder.write("chap1.xml", "Chapter one");
    // Each level repeats the one below ten times, so l9 would expand to 3 x 10^9 characters.
    folder.write("laughs.dtd", "<!ENTITY l0 'lol'>"
                               "<!ENTITY l1 '&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;'>"
                               "<!ENTITY l2 '&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;'>"
                               "<!ENTITY l3 '&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;'>"
                               "<!ENTITY l4 '&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;'>"
                               "<!ENTITY l5 '&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;'>"
                               "<!ENTITY l6 '&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;'>"
                               "<!ENTITY l7 '&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;'>"
                               "<!ENTITY l8 '&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;'>"
                               "<!ENTITY l9 '&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;'>");
    const std::string absolute = (folder.path() / "dblp.dtd").string();
    const std::string undeclared = "not well-formed (line 3, column 22): Entity 'ouml' not defined";
    // With an internal subset the first declaration of an attribute binds and that subset is read
    // first, so lang is 'en' while ouml still comes from the file.
    const DtdCase cases[] = {
        {"beside the document", Dblp("<!DOCTYPE dblp SYSTEM 'dblp.dtd'>"), true, "J\xc3\xb6rg|de"},
        {"an absolute path", Dblp("<!DOCTYPE dblp SYSTEM '" + absolute + "'>"), true, "J\xc3\xb6rg|de"},
        {"a file: URI", Dblp("<!DOCTYPE dblp SYSTEM 'file://" + absolute + "'>"), true, "J\xc3\xb6rg|de"},
        {"with a public id", Dblp("<!DOCTYPE dblp PUBLIC '-//X//DTD dblp//EN' 'dblp.dtd'>"), true, "J\xc3\xb6rg|de"},
        {"in a folder with a space, naming a parameter entity beside it",
         Dblp("<!DOCTYPE dblp SYSTEM 'sub dir/nested.dtd'>"), true, "J\xc3\xb6rg|fr"},
        {"the internal subset wins over the external one",
         Dblp("<!DOCTYPE dblp SYSTEM 'dblp.dtd' [<!ATTLIST author lang CDATA 'en'>]>"), true, "J\xc3\xb6rg|en"},
        {"turned off", Dblp("<!DOCTYPE dblp SYSTEM 'dblp.dtd'>"), false, undeclared},
        {"on the network", Dblp("<!DOCTYPE dblp SYSTEM 'http://127.0.0.1:9/dblp.dtd'>"), true, undeclared},
        {"missing", Dblp("<!DOCTYPE dblp SYSTEM 'gone.dtd'>"), true, undeclared},
        {"a parameter entity of the internal subset", Dblp("<!DOCTYPE dblp [<!ENTITY % d SYSTEM 'dblp.dtd'> %d;]>"),
         true, undeclared},
        {"an external general entity",
         Dblp("<!DOCTYPE dblp [<!ENTITY chap SYSTEM 'chap1.xml'>]>", "<author>&chap;</author>"), true,
         "not well-formed: an external entity (chap1.xml) is never read, so its reference cannot be expanded"},
        {"a billion laughs in the DTD", Dblp("<!DOCTYPE dblp SYSTEM 'laughs.dtd'>", "<author>&l9;</author>"), true,
         "exceeds the parser's safety limits"},
    };
    for (const DtdCase& c : cases) {
        // Each case overwrites the same file before its two runs, so no case depends on an earlier
        // one.
        const auto path = folder.write("dblp.xml", c.document).string();
        Query query;
        query.rowExpression = "/dblp/author";
        query.columns = {{"Name", "."}, {"Lang", "@lang"}};
        query.files = {{path, true}};
        for (auto streaming : {RunOptions::Streaming::Never, RunOptions::Streaming::Always}) {
            SCOPED_TRACE(std::string(c.label) + (streaming == RunOptions::Streaming::Never ? ", tree" : ", streamed"));
            RunOptions options(1, streaming);
            options.read.externalDtd = c.externalDtd;
            ResultTable table;
            const RunReport report = RunQuery(query, table, nullptr, options);
            // A source that can't be read is listed in skipped; it is not an error of the run.
            ASSERT_FALSE(report.error);
            // Cells and reasons go into one string, so a source that gave a row and was also
            // skipped, or gave two rows, would not match.
            std::string outcome;
            for (const auto& row : test::RowsOf(table))
                outcome += row.at(1) + "|" + row.at(2);
            for (const SkippedSource& skipped : report.skipped)
                outcome += skipped.reason;
            // For the limit only the opening words are fixed; the other outcomes must match in
            // full.
            if (c.expected.starts_with("exceeds"))
                EXPECT_TRUE(outcome.starts_with(c.expected)) << outcome;
            else
                EXPECT_EQ(outcome, c.expected);
        }
    }
}

// The window's name harvesting and the preview's check read the same DTD.
TEST(ExternalDtdTest, NamesAndTheScanSeeTheDtd) {
    test::TempDir folder;
    folder.write("dblp.dtd", kDtd);
    const auto found = folder.write("found.xml", Dblp("<!DOCTYPE dblp SYSTEM 'dblp.dtd'>")).string();
    const auto missing = folder.write("missing.xml", Dblp("<!DOCTYPE dblp SYSTEM 'gone.dtd'>")).string();
    // The document writes no attribute at all, so lang can only come from the DTD's default.
    const SourceNames names = CollectNamesOfSources({found}, xml::Decoding::ByDeclaration);
    EXPECT_EQ(names.attributes.names(), std::vector<std::string>{"lang"});
    // The visitor ignores the elements; only the verdict of the scan is tested.
    auto visitAll = [](std::string_view, const auto&) { return true; };
    EXPECT_TRUE(xml::ScanElements(found, xml::Decoding::ByDeclaration, visitAll));
    const auto scanned = xml::ScanElements(missing, xml::Decoding::ByDeclaration, visitAll);
    ASSERT_FALSE(scanned);
    // The message field has the parser's words alone, without the position that a skip reason puts
    // before them.
    EXPECT_EQ(scanned.error().message, "Entity 'ouml' not defined");
}

} // namespace
} // namespace quintarel
