/*
 * Checks how HTML pages are recognised and how they pass through a run beside XML sources. The
 * first test asks xml::HasHtmlName about bare names. The others write pages to a temporary folder,
 * run queries over them and compare the text of rows and skipped sources from test::OutcomeText
 * byte for byte. Between them they vary streaming, concatenation, the kind of source, the html
 * option and the parser's limits.
 */
#include "query/QueryRun.h"
#include "query/RunHelpers.h"
#include "xml/HtmlSources.h"

#include "SameBytes.h"
#include "TestCompression.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

TEST(HtmlSourceTest, NamesThatMarkAPage) {
    // The last extension decides, in any letter case, after at most one compression suffix is set
    // aside: page.html.gz is a page, page.html.gz.gz is not. An html folder doesn't count. The
    // names are only strings; no such files are needed.
    const std::pair<const char*, bool> names[] = {
        {"/a/page.html", true},   {"PAGE.HTM", true},      {"page.Html.gz", true},     {"page.htm.xz", true},
        {"page.html.bz2", true},  {"page.html.zst", true}, {"page.xhtml", false},      {"page.html.txt", false},
        {"html/page.xml", false}, {"page.gz", false},      {"page.html.gz.gz", false},
    };
    for (const auto& [name, page] : names)
        EXPECT_EQ(xml::HasHtmlName(name), page) << name;
}

// A page goes the tree's way whatever the query and the options would allow an XML source: the
// reader and the split into documents back to back know no HTML.
TEST(HtmlSourceTest, APageIsReadAsOneOnEveryPathOfTheRun) {
    test::TempDir folder;
    // As XML this would fail on the unquoted attribute, the unclosed tags and the undeclared
    // &nbsp;. As HTML the <P> ends the first p, so there are two rows, and the br adds no text
    // between "one" and "two".
    const std::string page = "<html><head><title>T</title><body><p class=x>one<br>two<P>three&nbsp;";
    const std::string gzip = test::Gzipped("<p>four");
    Query query;
    query.rowExpression = "//p";
    query.columns = {{"Text", "."}, {"Class", "@class"}, {"Source", "document-uri()"}};
    // A gzip stream ends with 8 bytes of checksum and length. Cutting off 6 leaves the compressed
    // data whole but the trailer incomplete, so the damage shows only at the very end.
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"a.html", page},
             {"b.HTM.gz", gzip},
             {"d.xml", "<r><p>six</p></r>"},
             {"cut.html.gz", gzip.substr(0, gzip.size() - 6)},
         })
        query.files.push_back({folder.write(name, bytes).string(), true});
    query.files.push_back({(folder.path() / "gone.html").string(), true});
    const std::string at = folder.path().string() + "/";
    // Row numbers run on across the sources, 1 and 2 from a.html, 3 and 4 from the next two, and
    // the skipped sources follow the rows. The nbsp comes out as U+00A0, the bytes C2 A0.
    const std::string expected = "1|onetwo|x|" + at +
                                 "a.html|\n"
                                 "2|three\xc2\xa0||" +
                                 at +
                                 "a.html|\n"
                                 "3|four||" +
                                 at +
                                 "b.HTM.gz|\n"
                                 "4|six||" +
                                 at +
                                 "d.xml|\n"
                                 "skipped cut.html.gz: cannot be read: damaged gzip data (it ends early)\n"
                                 "skipped gone.html: file not found\n";
    for (auto streaming : {RunOptions::Streaming::Never, RunOptions::Streaming::Always})
        for (bool concatenated : {false, true}) {
            // With two threads the sources may finish in any order, yet the text must be the same
            // each time.
            RunOptions options(2, streaming);
            options.concatenated = concatenated;
            SCOPED_TRACE(std::string(streaming == RunOptions::Streaming::Never ? "tree" : "streaming") +
                         (concatenated ? ", concatenated" : ""));
            EXPECT_TRUE(test::SameBytes(test::OutcomeText(query, options), expected));
        }
}

// The command line's --html reads any name as a page; the clipboard's copy is the XML it was given,
// whatever its name; a path from the document node works as from any element.
TEST(HtmlSourceTest, WhatIsReadAsAPage) {
    // One fixed piece of markup is read under different names and settings; outcome is the full
    // text expected of the run.
    struct Case {
        const char* what;
        const char* name;
        SourceChoice source;
        bool allHtml;
        const char* rows;
        const char* column;
        const char* outcome;
    };
    // As HTML the second li closes the first, giving a and b. As XML the </ul> meets an open li,
    // and the error is placed after its last character: the markup is 19 characters long, hence
    // column 20. The html and body steps of the last path match although neither tag is written,
    // since the HTML parser adds them.
    const Case cases[] = {
        {"by name", "page.html", SourceChoice::Files, false, "//li", ".", "1|a|\n2|b|\n"},
        {"any name with --html", "page.txt", SourceChoice::Files, true, "//li", ".", "1|a|\n2|b|\n"},
        {"another name without", "page.txt", SourceChoice::Files, false, "//li", ".",
         "skipped page.txt: not well-formed (line 1, column 20): Opening and ending tag mismatch: li line 1 and ul\n"},
        {"the clipboard", "clip.html", SourceChoice::Clipboard, true, "//li", ".",
         "skipped clip.html: not well-formed (line 1, column 20): Opening and ending tag mismatch: li line 1 and ul\n"},
        {"from the document node", "page.html", SourceChoice::Files, false, "/", "html/body/ul/li[2]", "1|b|\n"},
    };
    for (const Case& c : cases) {
        test::TempDir folder;
        const std::string path = folder.write(c.name, "<ul><li>a<li>b</ul>").string();
        Query query;
        query.rowExpression = c.rows;
        query.columns = {{"C", c.column}};
        query.source = c.source;
        query.files = {{path, true}};
        // The file is given both as a listed file and as the scratch file, so the same bytes are
        // there whichever source the case chooses.
        query.scratchFilePath = path;
        RunOptions options;
        options.html = c.allHtml;
        EXPECT_TRUE(test::SameBytes(test::OutcomeText(query, options), c.outcome)) << c.what;
    }
}

// The parser recovers from any markup but halts at its limits: that page is skipped, not cut short.
TEST(HtmlSourceTest, APagePastTheParsersLimitsIsSkippedUnlessLifted) {
    test::TempDir folder;
    Query query;
    query.rowExpression = "//p";
    query.columns = {{"Length", "string-length()"}};
    // The first text is one byte over the limit of 10000000. The second p shows, once the limit is
    // lifted, that parsing goes on after the long text.
    query.files = {{folder.write("big.html", "<p>" + std::string(10000001, 'x') + "<p>y").string(), true}};
    RunOptions options;
    // The expected text has no rows at all: even the p elements already begun are not reported.
    EXPECT_TRUE(test::SameBytes(test::OutcomeText(query, options),
                                "skipped big.html: exceeds the parser's safety limits: a text node longer than "
                                "10000000 bytes (the command line's --huge lifts the limit)\n"));
    options.read.huge = true;
    EXPECT_TRUE(test::SameBytes(test::OutcomeText(query, options), "1|10000001|\n2|1|\n"));
}

} // namespace
} // namespace quintarel
