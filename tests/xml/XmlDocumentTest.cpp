/*
 * Checks how XML is read into a tree, which input is refused and with what reason, and how a tree
 * is changed, saved and handed between threads. The parsing tests build their input as raw bytes
 * and pass it to Document::parseFile through a temporary folder, to Document::parseText directly,
 * or to both. Parsed turns the returned status into a bool and copies any error into a
 * ParseFailure, whose kind, line and wording are then checked. No state passes between tests: each
 * makes its own Document and, where it needs files, its own TempDir.
 */
#include "xml/XmlDocument.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <thread>

namespace quintarel::xml {
namespace {

using test::TempDir;

// Puts a byte order mark first, then widens each char to two bytes by adding a zero before it (big
// endian) or after it (little endian): 'a' becomes 00 61 or 61 00. That is right for ASCII alone,
// so callers write other characters as references such as &#1046;.
std::string Utf16(std::string_view ascii, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        if (bigEndian)
            bytes += '\0';
        bytes += c;
        if (!bigEndian)
            bytes += '\0';
    }
    return bytes;
}

struct DecodingCase {
    const char* label;
    // A std::string rather than a C string, because the UTF-16 cases hold zero bytes that would
    // otherwise end the input early.
    std::string bytes;
    std::string text; // the root's text, in UTF-8
};

// Whether the parse succeeded; `failure` keeps why it did not.
bool Parsed(const ParseStatus& status, ParseFailure& failure) {
    // On success `failure` is left as it was, so a test that reuses one ParseFailure must look at
    // it only after a parse that failed.
    if (!status)
        failure = status.error();
    return status.ok();
}

TEST(XmlDocumentTest, DecodesByByteOrderMarkOrDeclaration) {
    const DecodingCase cases[] = {
        {"UTF-8 without declaration", "<a>\xD0\x96\xC3\xA9</a>", "\xD0\x96\xC3\xA9"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a>\xD0\x96</a>", "\xD0\x96"},
        {"UTF-16 LE with BOM", Utf16("<a>x&#1046;y</a>", false), "x\xD0\x96y"},
        {"UTF-16 BE with BOM", Utf16("<a>x&#1046;y</a>", true), "x\xD0\x96y"},
        {"windows-1251", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a>\xC6\xE8\xE7\xED\xFC</a>",
         "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C"},
        {"ISO-8859-1", "<?xml version='1.0' encoding='ISO-8859-1'?><a>caf\xE9</a>", "caf\xC3\xA9"},
    };
    TempDir folder;
    for (const DecodingCase& c : cases) {
        SCOPED_TRACE(c.label);
        Document document;
        ParseFailure failure;
        // A fatal assertion, since the root of a document that failed to parse must not be
        // compared. It also ends the whole test, so the cases after a failing one do not run.
        ASSERT_TRUE(Parsed(document.parseFile(folder.write("doc.xml", c.bytes)), failure)) << failure.describe();
        EXPECT_EQ(document.root().text(), c.text);
    }
}

TEST(XmlDocumentTest, ReportsWhyAFileIsNotADocument) {
    TempDir folder;
    Document document;
    ParseFailure failure;

    EXPECT_FALSE(Parsed(document.parseFile(folder.path() / "absent.xml"), failure));
    EXPECT_EQ(failure.kind, ParseFailure::Kind::Missing);
    EXPECT_EQ(failure.describe(), "file not found");

    // The folder itself exists but cannot be read as a file, which must be told apart from a path
    // where nothing exists.
    EXPECT_FALSE(Parsed(document.parseFile(folder.path()), failure));
    EXPECT_EQ(failure.kind, ParseFailure::Kind::Unreadable);

    EXPECT_FALSE(Parsed(document.parseFile(folder.write("bad.xml", "<a>\n  <b>\n</a>")), failure));
    EXPECT_EQ(failure.kind, ParseFailure::Kind::NotWellFormed);
    EXPECT_EQ(failure.line, 3);
    EXPECT_GT(failure.column, 0);
    EXPECT_NE(failure.describe().find("not well-formed (line 3, column"), std::string::npos) << failure.describe();
    EXPECT_NE(failure.message.find("mismatch"), std::string::npos) << failure.message;
    // A failed parse must leave no partial tree behind, even though <a> and <b> had been opened
    // before the fault.
    EXPECT_TRUE(document.empty());

    // A file of zero bytes can be opened and read, so the failure concerns its content: there is
    // no root element.
    EXPECT_FALSE(Parsed(document.parseFile(folder.write("empty.xml", "")), failure));
    EXPECT_EQ(failure.kind, ParseFailure::Kind::NotWellFormed);

    // The library alone would take a NUL after the root for the end and never read what follows.
    const std::string afterNul("<a/>\n\0<b", 8);
    EXPECT_FALSE(Parsed(document.parseFile(folder.write("nul.xml", afterNul)), failure));
    EXPECT_EQ(failure.describe(), "not well-formed (line 2, column 1): Extra content at the end of the document");
    EXPECT_FALSE(document.parseText(afterNul));
}

// Small files are read in one go and large ones piece by piece: both give the same tree, the same
// fault at the same place, and count every byte read.
TEST(XmlDocumentTest, SmallAndLargeFilesReadAlike) {
    TempDir folder;
    // The sizes are no padding and 3 << 20 = 3,145,728 bytes, one for each way of reading.
    for (std::size_t padding : {std::size_t{0}, std::size_t{3} << 20}) {
        SCOPED_TRACE(padding);
        // The padding sits in a comment without line breaks, so it changes the file's size but
        // neither the tree's text nor the line numbers. With no padding this is still a valid,
        // empty comment.
        const std::string comment = "<!--" + std::string(padding, 'p') + "-->";
        const std::string good = comment + "<a><b>x</b>\n<b>y</b></a>";
        std::atomic<std::uint64_t> bytesRead{0};
        Document document;
        ParseFailure failure;
        // The empty second member is a stop token without a source, which can never ask for a
        // stop, so this read runs to its end.
        ASSERT_TRUE(Parsed(
            document.parseFile(folder.write("good.xml", good), Decoding::ByDeclaration, ReadControl{&bytesRead, {}}),
            failure))
            << failure.describe();
        EXPECT_EQ(document.root().text(), "xy"); // the white space between elements is no content
        EXPECT_EQ(bytesRead.load(), good.size());

        EXPECT_FALSE(Parsed(document.parseFile(folder.write("bad.xml", comment + "<a>\n  <b>\n</a>")), failure));
        EXPECT_EQ(failure.line, 3);
        EXPECT_NE(failure.message.find("mismatch"), std::string::npos) << failure.message;
    }
}

// A read asked to stop fails before it reads, whether the file would be read in one go or piece by piece.
TEST(XmlDocumentTest, AStoppedReadFailsWithoutReading) {
    TempDir folder;
    std::stop_source stop;
    // The stop is requested before any token is handed out, so the outcome does not depend on
    // timing between threads.
    stop.request_stop();
    for (std::size_t padding : {std::size_t{0}, std::size_t{3} << 20}) {
        SCOPED_TRACE(padding);
        // The document is well-formed, so the requested stop is the only reason for the parse to
        // fail.
        const auto path = folder.write("a.xml", "<!--" + std::string(padding, 'p') + "--><a>x</a>");
        std::atomic<std::uint64_t> bytesRead{0};
        Document document;
        ParseFailure failure;
        EXPECT_FALSE(Parsed(
            document.parseFile(path, Decoding::ByDeclaration, ReadControl{&bytesRead, stop.get_token()}), failure));
        EXPECT_EQ(bytesRead.load(), 0u);
    }
}

TEST(XmlDocumentTest, RefusesEntityExpansionBombs) {
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE b [<!ENTITY e0 \"lollollollollollollollollollol\">";
    // Each level refers ten times to the one below: e1 stands for 10 copies of e0, e2 for 100, and
    // e10 for 10,000,000,000. The input stays small, and only expanding it is costly.
    for (int level = 1; level <= 10; ++level)
        bomb += "<!ENTITY e" + std::to_string(level) + " \"" + [&] {
            std::string refs;
            for (int i = 0; i < 10; ++i)
                refs += "&e" + std::to_string(level - 1) + ";";
            return refs;
        }() + "\">";
    bomb += "]><b>&e10;</b>";
    Document document;
    ParseFailure failure;
    EXPECT_FALSE(Parsed(document.parseText(bomb), failure));
    // The markup itself is well-formed, so the kind must name the limit and not a fault in the
    // document.
    EXPECT_EQ(failure.kind, ParseFailure::Kind::LimitExceeded) << failure.describe();
}

std::string Repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The kind of a failure follows the library's error code, never words that a document may hold.
TEST(XmlDocumentTest, TellsALimitFromAFaultByTheErrorNotItsWords) {
    const struct {
        const char* label;
        std::string text;
        ParseFailure::Kind kind;
        // The line expected in the description, counted from 1; 0 means that no position is
        // checked. The limit cases use 0.
        int line;
    } cases[] = {
        {"mismatch in a name with Limit", "<r>\n<CreditLimit>1</CreditLimits></r>", ParseFailure::Kind::NotWellFormed,
         2},
        {"undefined entity with Limit", "<r>&undefinedLimit;</r>", ParseFailure::Kind::NotWellFormed, 1},
        {"mismatch in a name with huge", "<hugeAmplification></huge>", ParseFailure::Kind::NotWellFormed, 1},
        {"nested too deeply", Repeated("<a>", 300), ParseFailure::Kind::LimitExceeded, 0},
        {"a name too long", "<a" + std::string(60000, 'b') + "/>", ParseFailure::Kind::LimitExceeded, 0},
        {"an entity loop", "<!DOCTYPE a [<!ENTITY a '&b;'><!ENTITY b '&a;'>]><a>&a;</a>",
         ParseFailure::Kind::LimitExceeded, 0},
    };
    TempDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Document document;
        ParseFailure failure;
        // Both ways in must classify the same text alike. The 300 open <a> tags are never closed,
        // so LimitExceeded also shows that the depth limit acts before the missing end tags are
        // noticed.
        for (bool fromFile : {false, true}) {
            EXPECT_FALSE(Parsed(
                fromFile ? document.parseFile(folder.write("doc.xml", c.text)) : document.parseText(c.text), failure));
            EXPECT_EQ(failure.kind, c.kind) << failure.describe();
            if (c.line > 0) {
                EXPECT_NE(failure.describe().find("(line " + std::to_string(c.line) + ", column"), std::string::npos)
                    << failure.describe();
            }
        }
    }
}

// An element with `count` attributes named by `prefix` and their number (`xmlns:p` declares).
std::string ElementWithAttributes(std::size_t count, const std::string& prefix = "a") {
    // Numbering keeps the names distinct, so no duplicate attribute can be the cause of a refusal:
    // a count of 2 gives <r a0="v" a1="v"/>. The values use double quotes so that the element can
    // stand inside an entity value in single quotes.
    std::string text = "<r";
    for (std::size_t i = 0; i < count; ++i)
        text += " " + prefix + std::to_string(i) + "=\"v\"";
    return text + "/>";
}

// The parser's duplicate check costs the square of an element's attributes: an element with more
// than the bound is refused before it, in one pass. At these sizes the parser alone would take
// minutes, past the test's time.
TEST(XmlDocumentTest, RefusesAnElementWithTooManyAttributes) {
    const std::string many = ElementWithAttributes(kMaxAttributesPerElement + 1);
    // This holds far more equals signs than the bound allows, yet its only real attribute is v on
    // <e>. The rest lie in a comment, a CDATA section, an instruction, plain text and one
    // attribute value, so counting the signs without following the markup would wrongly refuse it.
    const std::string inMarkup = "<r><!-- " + many + " --><![CDATA[" + many + "]]><?pi " + many + "?>" +
                                 std::string(20000, '=') + "<e v='" + std::string(20000, '=') + "'/></r>";
    // The cases approach the bound from both sides: one attribute more is refused and exactly the
    // bound is accepted. The value '=>' holds a '>' that does not end its tag, the UTF-16 case
    // counts characters and not raw bytes, and the entity case hides the element in the DTD until
    // it is referenced.
    const struct {
        const char* label;
        std::string bytes;
        bool refused;
    } cases[] = {
        {"200,000 attributes", ElementWithAttributes(200000), true},
        {"100,000 namespace declarations", ElementWithAttributes(100000, "xmlns:p"), true},
        {"one past the bound, read whole", many, true},
        {"one past the bound after text and values", "<d>t<x a='=>'/>" + many + "</d>", true},
        {"one past the bound in UTF-16", Utf16(many, false), true},
        {"in an entity value", "<!DOCTYPE r [<!ENTITY e '" + many + "'>]><r>&e;</r>", true},
        {"the bound itself", ElementWithAttributes(kMaxAttributesPerElement), false},
        {"equals signs in comments, sections, instructions, text and values", inMarkup, false},
    };
    TempDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Document document;
        ParseFailure failure;
        const bool parsed = Parsed(document.parseFile(folder.write("doc.xml", c.bytes)), failure);
        EXPECT_EQ(parsed, !c.refused) << failure.describe();
        if (c.refused) {
            EXPECT_EQ(failure.kind, ParseFailure::Kind::LimitExceeded);
            // The number is written out here, so this text must follow if a change of
            // kMaxAttributesPerElement alters the message.
            EXPECT_EQ(failure.describe(), "exceeds the parser's safety limits: an element with more than 10000 "
                                          "attributes (namespace declarations included)");
        }
    }
    Document document;
    EXPECT_FALSE(document.parseText(many));
    ReadControl huge;
    // The huge option lifts the bound. The element is only one attribute past it, which keeps the
    // duplicate check affordable.
    huge.options.huge = true;
    EXPECT_TRUE(document.parseFile(folder.write("doc.xml", many), Decoding::ByDeclaration, huge));
}

// An external entity is never read: its reference refuses the document rather than vanish from the
// text. Text in memory has no folder, so it reads no external DTD either.
TEST(XmlDocumentTest, ExpandsInternalEntitiesAndNeverReadsExternalOnes) {
    TempDir folder;
    auto secret = folder.write("secret.txt", "TOP-SECRET");
    auto dtd = folder.write("outside.dtd", "<!ENTITY fromDtd \"FROM-DTD\">");
    Document document;
    ParseFailure failure;
    // The value of co itself holds a reference, &amp;, so the text comes out right only if the
    // replacement is expanded in turn.
    ASSERT_TRUE(Parsed(document.parseText("<!DOCTYPE a [<!ENTITY co \"Acme &amp; Co\">]><a><b>&co;</b></a>"), failure))
        << failure.describe();
    EXPECT_EQ(document.root().childElement("b").text(), "Acme & Co");

    EXPECT_FALSE(
        Parsed(document.parseText("<!DOCTYPE a [<!ENTITY ext SYSTEM \"" + secret.string() + "\">]><a><c>&ext;</c></a>"),
               failure));
    // The declaration gives the full path, while the message names the file alone.
    EXPECT_EQ(failure.describe(),
              "not well-formed: an external entity (secret.txt) is never read, so its reference cannot be expanded");

    // The DTD exists on disk and does define fromDtd, so "not defined" shows that it was not
    // loaded.
    EXPECT_FALSE(Parsed(document.parseText("<!DOCTYPE a SYSTEM \"" + dtd.string() + "\"><a>&fromDtd;</a>"), failure));
    EXPECT_EQ(failure.message, "Entity 'fromDtd' not defined");
}

TEST(XmlDocumentTest, TextOfEachKindOfNode) {
    Document document;
    ASSERT_TRUE(document.parseText("<r a=' x  y '><e>\n  <f>one</f>\n  <!-- note --><g><![CDATA[ <two> ]]></g>\n"
                                   "  <?pi data?>three</e></r>"));
    Node root = document.root();
    // Without a declared type the attribute's spaces are kept, both at the ends and doubled
    // inside.
    EXPECT_EQ(root.attribute("a").text(), " x  y ");
    ASSERT_EQ(root.attributes().size(), 1u);
    EXPECT_EQ(root.attributes()[0].name(), "a");
    Node e = root.childElement("e");
    // The string value: mixed content keeps its white-space-only text.
    EXPECT_EQ(e.text(), "\n  one\n   <two> \n  three");
    EXPECT_EQ(document.documentNode().text(), "\n  one\n   <two> \n  three");
    std::vector<NodeKind> kinds;
    for (Node child : e.children())
        kinds.push_back(child.kind());
    EXPECT_EQ(kinds, (std::vector<NodeKind>{NodeKind::Text, NodeKind::Element, NodeKind::Text, NodeKind::Comment,
                                            NodeKind::Element, NodeKind::Text, NodeKind::ProcessingInstruction,
                                            NodeKind::Text}));
    // A comment gives its words when asked directly, though its parent's text leaves them out.
    // Index 3 counts the white-space text nodes too: text, <f>, text, comment.
    EXPECT_EQ(e.children()[3].text(), " note ");
    EXPECT_EQ(e.children()[6].name(), "pi");
    EXPECT_EQ(e.children()[6].text(), "data");
}

TEST(XmlDocumentTest, BuildsSavesAndReadsBack) {
    TempDir folder;
    Document built;
    Node root = built.createRoot("Settings");
    Node file = root.appendElement("File");
    file.setAttribute("Checked", "-1");
    // The text is given as plain characters, not markup. Its final &amp; must therefore come back
    // as those same five characters, which requires saving to escape the ampersand again.
    file.setText("C:\\x & <y> \xD0\x96 &amp;");
    root.appendElement("Empty");
    auto path = folder.path() / "out.xml";
    // A file already stands at the destination, so the save has to replace it; its old content is
    // not XML and would make the parse below fail.
    folder.write("out.xml", "previous");
    ASSERT_TRUE(built.save(path));

    Document read;
    ASSERT_TRUE(read.parseFile(path));
    EXPECT_EQ(read.root().name(), "Settings");
    Node readFile = read.root().childElement("File");
    EXPECT_EQ(readFile.attribute("Checked").text(), "-1");
    EXPECT_EQ(readFile.text(), "C:\\x & <y> \xD0\x96 &amp;");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1); // no temporary left
}

// A parsed tree's memory lives with its document: it stays sound while the tree is changed, after
// the document moves, beside a later parse on the same thread and when another thread lets it go.
TEST(XmlDocumentTest, ParsedTreeOutlivesItsParseAndMovesBetweenThreads) {
    TempDir folder;
    const std::string longText(20000, 'x');
    Document first;
    ASSERT_TRUE(first.parseText("<a n=\"old\"><b>one</b><c>" + longText + "</c></a>"));
    Document second;
    ASSERT_TRUE(second.parseFile(folder.write("second.xml", "<z>two</z>")));

    Node root = first.root();
    // These edits replace values that came from the parse and add a new element beside them, so
    // one tree mixes parsed and later-made content before it is moved.
    root.setAttribute("n", "new value");
    root.childElement("b").setText("changed");
    root.appendElement("d").setText(longText);
    Document moved(std::move(first));
    // Assigns into a document that has just been moved from, which must leave it usable: `first`
    // now holds the <z> tree.
    first = std::move(second);

    std::string text;
    std::thread elsewhere([&] {
        // `owned` is destroyed when the lambda ends, so the tree is released on this thread and
        // not on the one that parsed it. The text is copied out before that and read only after
        // the join.
        Document owned(std::move(moved));
        text = owned.root().attribute("n").text() + owned.root().text();
    });
    elsewhere.join();
    // The attribute comes first, then the root's text in document order: "changed" from <b>, the
    // long text parsed in <c>, and the same long text set in <d>.
    EXPECT_EQ(text, "new valuechanged" + longText + longText);
    EXPECT_EQ(first.root().text(), "two");
}

TEST(XmlDocumentTest, SaveIntoAMissingFolderSaysWhy) {
    TempDir folder;
    Document document;
    // The document gets a root so that it has something to save, which leaves the missing parent
    // folder as the reason for the failure.
    document.createRoot("a");
    EXPECT_FALSE(document.save(folder.path() / "missing" / "out.xml"));
}

} // namespace
} // namespace quintarel::xml
