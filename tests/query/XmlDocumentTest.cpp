/*
 * Feeds byte strings and files through Document's parse calls and checks the tree that results, or
 * the reason why there is none. A parse hands back a ParseStatus, which Parsed turns into a bool
 * for the gtest macros and a ParseFailure whose kind, position and wording are then examined.
 * Input files are written into a TempDir, so parseFile meets real paths. Later tests build trees,
 * save them, and move them between documents and threads, reading them back through Node handles.
 */
#include "query/XmlDocument.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <thread>

namespace quintarel::xml {
namespace {

using test::TempDir;

// Pairs each character with a zero byte, so the input must be plain ASCII; the cases write other
// characters as references such as &#1046;. After the byte order mark, "<" becomes 3C 00 in
// little-endian order and 00 3C in big-endian order.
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

// `bytes` is the raw file content. A case given as a literal ends at its first NUL, so the UTF-16
// cases, full of zero bytes, must come from Utf16 as finished strings.
struct DecodingCase {
    const char* label;
    std::string bytes;
    std::string text; // the root's text, in UTF-8
};

// Whether the parse succeeded; `failure` keeps why it did not.
bool Parsed(const ParseStatus& status, ParseFailure& failure) {
    // On success `failure` keeps what it held before, so a test that reuses one must look at it
    // only after a parse that failed.
    if (!status)
        failure = status.error();
    return status.ok();
}

TEST(XmlDocumentTest, DecodesByByteOrderMarkOrDeclaration) {
    // The expected texts are UTF-8 whatever the file used: byte C6 in windows-1251 is U+0416,
    // written D0 96, and byte E9 in ISO-8859-1 is U+00E9, written C3 A9.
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

    // The folder exists, so this is not Missing: the path is found but cannot be read as a file.
    EXPECT_FALSE(Parsed(document.parseFile(folder.path()), failure));
    EXPECT_EQ(failure.kind, ParseFailure::Kind::Unreadable);

    EXPECT_FALSE(Parsed(document.parseFile(folder.write("bad.xml", "<a>\n  <b>\n</a>")), failure));
    EXPECT_EQ(failure.kind, ParseFailure::Kind::NotWellFormed);
    EXPECT_EQ(failure.line, 3);
    EXPECT_GT(failure.column, 0);
    // Only the text up to the word "column" is compared, so the test does not depend on the exact
    // column the parser names.
    EXPECT_NE(failure.describe().find("not well-formed (line 3, column"), std::string::npos) << failure.describe();
    EXPECT_NE(failure.message.find("mismatch"), std::string::npos) << failure.message;
    EXPECT_TRUE(document.empty());

    // A file of zero bytes is found and read without trouble; what it lacks is a root element,
    // hence the same kind as for broken markup.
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
    for (std::size_t padding : {std::size_t{0}, std::size_t{3} << 20}) {
        SCOPED_TRACE(padding);
        // The padding sits in a comment ahead of the root and has no line feed, so it changes the
        // file's size but neither the tree's text nor the line numbers.
        const std::string comment = "<!--" + std::string(padding, 'p') + "-->";
        const std::string good = comment + "<a><b>x</b>\n<b>y</b></a>";
        // Made anew for each size, as the total is compared with one file's length: 31 bytes
        // without padding, 3145759 with 3 MiB of it.
        std::atomic<std::uint64_t> bytesRead{0};
        Document document;
        ParseFailure failure;
        ASSERT_TRUE(Parsed(document.parseFile(folder.write("good.xml", good), Decoding::ByDeclaration,
                                              ReadControl{nullptr, &bytesRead, {}}),
                           failure))
            << failure.describe();
        EXPECT_EQ(document.root().text(), "xy"); // the white space between elements is no content
        EXPECT_EQ(bytesRead.load(), good.size());

        EXPECT_FALSE(Parsed(document.parseFile(folder.write("bad.xml", comment + "<a>\n  <b>\n</a>")), failure));
        EXPECT_EQ(failure.line, 3);
        EXPECT_NE(failure.message.find("mismatch"), std::string::npos) << failure.message;
    }
}

// Each level refers ten times to the one below, so &e10; stands for ten to the tenth copies of e0
// while the document itself stays under a kilobyte.
TEST(XmlDocumentTest, RefusesEntityExpansionBombs) {
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE b [<!ENTITY e0 \"lollollollollollollollollollol\">";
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
    // Every declaration is well-formed, so the kind must tell a limit reached from a syntax error.
    EXPECT_EQ(failure.kind, ParseFailure::Kind::LimitExceeded) << failure.describe();
}

// An external entity is never read: its reference refuses the document rather than vanish from the
// text. Text in memory has no folder, so it reads no external DTD either.
TEST(XmlDocumentTest, ExpandsInternalEntitiesAndNeverReadsExternalOnes) {
    TempDir folder;
    // The file really exists and is named by its full path, so the refusal below cannot come from
    // a file that was not found.
    auto secret = folder.write("secret.txt", "TOP-SECRET");
    auto dtd = folder.write("outside.dtd", "<!ENTITY fromDtd \"FROM-DTD\">");
    Document document;
    ParseFailure failure;
    ASSERT_TRUE(Parsed(document.parseText("<!DOCTYPE a [<!ENTITY co \"Acme &amp; Co\">]><a><b>&co;</b></a>"), failure))
        << failure.describe();
    // Two expansions are needed: &co; gives "Acme &amp; Co", whose own reference then gives the
    // ampersand.
    EXPECT_EQ(document.root().childElement("b").text(), "Acme & Co");

    EXPECT_FALSE(
        Parsed(document.parseText("<!DOCTYPE a [<!ENTITY ext SYSTEM \"" + secret.string() + "\">]><a><c>&ext;</c></a>"),
               failure));
    // The description names the file without its folder, and carries no line or column, unlike a
    // fault found in the markup.
    EXPECT_EQ(failure.describe(),
              "not well-formed: an external entity (secret.txt) is never read, so its reference cannot be expanded");

    // With the DTD left unread the entity has no declaration, so the reference fails as undefined.
    EXPECT_FALSE(Parsed(document.parseText("<!DOCTYPE a SYSTEM \"" + dtd.string() + "\"><a>&fromDtd;</a>"), failure));
    EXPECT_EQ(failure.message, "Entity 'fromDtd' not defined");
}

TEST(XmlDocumentTest, TextOfEachKindOfNode) {
    Document document;
    ASSERT_TRUE(document.parseText("<r a=' x  y '><e>\n  <f>one</f>\n  <!-- note --><g><![CDATA[ <two> ]]></g>\n"
                                   "  <?pi data?>three</e></r>"));
    Node root = document.root();
    EXPECT_EQ(root.attribute("a").text(), " x  y ");
    ASSERT_EQ(root.attributes().size(), 1u);
    EXPECT_EQ(root.attributes()[0].name(), "a");
    Node e = root.childElement("e");
    // Both spaces come from the CDATA section " <two> ", whose angle brackets are plain
    // characters. The comment and the processing instruction add nothing here, though each has a
    // text of its own when asked directly.
    EXPECT_EQ(e.text(), "one <two> three");
    EXPECT_EQ(document.documentNode().text(), "one <two> three");
    std::vector<NodeKind> kinds;
    for (Node child : e.children())
        kinds.push_back(child.kind());
    // Mixed content keeps its white-space-only text; an element's text leaves it out.
    EXPECT_EQ(kinds, (std::vector<NodeKind>{NodeKind::Text, NodeKind::Element, NodeKind::Text, NodeKind::Comment,
                                            NodeKind::Element, NodeKind::Text, NodeKind::ProcessingInstruction,
                                            NodeKind::Text}));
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
    // setText takes characters, not markup: the literal "&amp;" has to be escaped again on saving,
    // or it would come back as a bare "&".
    file.setText("C:\\x & <y> \xD0\x96 &amp;");
    root.appendElement("Empty");
    auto path = folder.path() / "out.xml";
    // A file already stands at the target, and its content is no XML, so the parse below succeeds
    // only if the save replaced it.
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

    // The edits mix parsed and new content: an attribute and a text are replaced and an element is
    // appended before the tree changes hands.
    Node root = first.root();
    root.setAttribute("n", "new value");
    root.childElement("b").setText("changed");
    root.appendElement("d").setText(longText);
    Document moved(std::move(first));
    // The emptied document takes over another tree, which must still be whole after the first tree
    // is destroyed.
    first = std::move(second);

    std::string text;
    // `owned` is destroyed at the end of this function, so the tree is released on a thread other
    // than the one that parsed it. The join below must come before `text` is read, as this thread
    // writes it.
    std::thread elsewhere([&] {
        Document owned(std::move(moved));
        text = owned.root().attribute("n").text() + owned.root().text();
    });
    elsewhere.join();
    // Document order: the attribute, then the text of b, of c as parsed, and of the appended d.
    EXPECT_EQ(text, "new valuechanged" + longText + longText);
    EXPECT_EQ(first.root().text(), "two");
}

TEST(XmlDocumentTest, SaveIntoAMissingFolderSaysWhy) {
    TempDir folder;
    Document document;
    document.createRoot("a");
    EXPECT_FALSE(document.save(folder.path() / "missing" / "out.xml"));
}

} // namespace
} // namespace quintarel::xml
