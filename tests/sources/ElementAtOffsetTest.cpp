/*
 * Takes a document and a byte offset, finds the element or attribute there with LocateElement, and
 * checks the three things made from it: a path to that very node, a row expression for its kind,
 * and a column expression leading to it from a row. Where possible a path is also run through the
 * real loader and XPath evaluator, so that it is not merely spelled as expected but selects the
 * right number of nodes.
 */
#include "sources/ElementAtOffset.h"
#include "sources/PathsFromHere.h"

#include "query/DocumentLoader.h"
#include "xml/XPath.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

// A document with '|' where the offset is; the text without it.
struct Marked {
    std::string text;
    std::size_t offset;
};
// The text must hold the mark, and the first '|' is taken, so a case cannot use that character for
// anything else. The offset counts bytes, as "é" and "ü" in the cases take two each.
Marked Mark(std::string_view marked) {
    const std::size_t at = marked.find('|');
    return {std::string(marked.substr(0, at)) + std::string(marked.substr(at + 1)), at};
}

// How many nodes `xpath` selects in the whole document `text`, as the query run loads it.
std::size_t Selected(const std::string& text, const std::string& xpath) {
    // ASSERT macros work only in functions returning void. Failures are therefore recorded with
    // EXPECT, and 0 is returned so that the caller's comparison fails too.
    auto loaded = LoadDocumentBytes(text, "case.xml", xml::Decoding::Utf8, {});
    EXPECT_TRUE(loaded) << "the case is not well-formed";
    if (!loaded)
        return 0;
    xml::XPathEvaluator evaluator(loaded->document);
    // Without the document's own prefixes a path such as /c/p:i could not be evaluated.
    for (const auto& [prefix, uri] : loaded->prefixes)
        evaluator.bindPrefix(prefix, uri);
    auto compiled = xml::XPathExpression::Compile(xpath);
    EXPECT_TRUE(compiled) << xpath;
    if (!compiled)
        return 0;
    auto nodes = evaluator.selectAll(*compiled, loaded->document.documentNode());
    return nodes ? nodes->size() : 0;
}

struct LocateCase {
    const char* document; // '|' marks the offset
    const char* path;     // PositionalPath; empty for no element
    bool whole;           // a whole document, where the path must select exactly one node
};

TEST(ElementAtOffsetTest, FindsThePathOfTheElementOrAttributeAtAnOffset) {
    // A step gets a number only where namesakes make it needed: Title stands alone in Item[2]. An
    // offset right before "<" belongs to the tag that follows, so "<a/>|<a/>" gives a[2], but with
    // a space between the tags it belongs to r. A namespace declaration counts as its element, not
    // as an attribute. In a cut-off text an element whose parent is still open is numbered even
    // when alone, while t inside the closed i is not.
    const LocateCase cases[] = {
        {"<Catalog><Item><Title>A</Title></Item><Item><Title>|B</Title></Item></Catalog>", "/Catalog/Item[2]/Title",
         true},
        {"<Catalog><Item i|d='1'/><Item id='2'/></Catalog>", "/Catalog/Item[1]/@id", true},
        {"<Catalog><|Item id='1'/><Item id='2'/></Catalog>", "/Catalog/Item[1]", true},
        {"<r><a x=\"1>2\" y=\"|z\"/></r>", "/r/a/@y", true},
        {"<r><a x='>' |/><b/></r>", "/r/a", true},
        {"<r><!-- <a> --><b>|</b></r>", "/r/b", true},
        {"<r><!-- <b>| --><b/></r>", "/r", true},
        {"<r><a><![CDATA[<b>]]>|x</a><b/></r>", "/r/a", true},
        {"<?xml version='1.0'?><?pi <a>?><r><a>|</a></r>", "/r/a", true},
        {"<!DOCTYPE r [<!ENTITY e \"<b>x</b>\"> <!-- ]> --> <!ATTLIST r c CDATA '>'>]><r><a>&e;|</a></r>", "/r/a",
         true},
        {"<r><a></a|></r>", "/r/a", true},
        {"<r><a/>|<a/></r>", "/r/a[2]", true},
        {"<r><a/>| <a/></r>", "/r", true},
        {"<r><i>|</i><i/></r>", "/r/i[1]", true},
        {"<a><a><a>|</a></a></a>", "/a/a/a", true},
        {"<c xmlns='urn:x' xmlns:p='urn:p'><p:i>|</p:i><i/></c>", "/c/p:i", true},
        {"<c xmlns='urn:x'><i xmlns|:q='urn:q' q:n='1'/></c>", "/c/i", true},
        {"<c xmlns:q='urn:q'><i q:|n='1'/></c>", "/c/i/@q:n", true},
        {"<r>\n  <é>ü|</é>\n</r>", "/r/é", true},
        {"<?xml version='1.0'?>\n|\n<r/>", "", true},
        {"<r/>|\n", "", true},
        // The start of a big file: what follows is unknown, so namesakes may follow.
        {"<r><i/><i>|", "/r/i[2]", false},
        {"<r><i>|</i>", "/r/i[1]", false},
        {"<r><i><t>|</t></i><i><t>", "/r/i[1]/t", false},
    };
    for (const LocateCase& c : cases) {
        const Marked marked = Mark(c.document);
        const std::optional<ElementLocation> found = LocateElement(marked.text, marked.offset);
        EXPECT_EQ(found ? PositionalPath(*found) : "", c.path) << c.document;
        if (c.whole && *c.path != '\0') {
            EXPECT_EQ(Selected(marked.text, c.path), 1u) << c.path << " in " << c.document;
        }
    }
}

// The names are spread on purpose: Price and Tag have one kind of parent, Item stands under both
// Items and Offers, and Title occurs at three different depths or parents.
constexpr const char* kCatalog = "<Catalog><Name>Shop</Name><Items>"
                                 "<Item id='1'><Title>A</Title><Tag>x</Tag><Tag>y</Tag></Item>"
                                 "<Item id='2'><Title>B</Title><Price>2</Price></Item>"
                                 "</Items><Offers><Item><Title>C</Title></Item></Offers><Extra><Title/></Extra>"
                                 "</Catalog>";

struct RowsCase {
    const char* marker; // a unique piece of kCatalog; the offset is at its start
    const char* rows;
};

// Price is found under one path of names, so //Price is enough. For the Title of an Item in Items,
// //Title and //Item/Title would also take in the one under Offers, so the path grows leftwards to
// //Items/Item/Title.
TEST(ElementAtOffsetTest, RowsLikeThisIsTheShortestPathOfNamesThatSelectsOnlyItsKind) {
    const RowsCase cases[] = {
        {"<Price>", "//Price"},
        {"<Tag>y", "//Tag"},
        {"<Item id='2'>", "//Items/Item"},
        {"<Title>B", "//Items/Item/Title"},
        {"<Name>", "//Name"},
        {"<Catalog>", "/Catalog"},
    };
    const std::string text = kCatalog;
    const auto paths = ElementNamePaths(text);
    for (const RowsCase& c : cases) {
        const std::optional<ElementLocation> found = LocateElement(text, text.find(c.marker));
        ASSERT_TRUE(found) << c.marker;
        const std::string rows = RowsLikeThis(*found, paths);
        EXPECT_EQ(rows, c.rows) << c.marker;
        // The names of the steps without their numbers, from the root down, select the whole kind.
        // An equal count shows that the shorter path takes in no stranger and loses none.
        std::string whole;
        for (const ElementStep& step : found->steps)
            whole += "/" + step.name;
        EXPECT_EQ(Selected(text, rows), Selected(text, whole)) << c.marker;
    }
}

struct ColumnCase {
    const char* rows;
    const char* marker; // the offset is one past its start
    const char* name;
    const char* xpath; // empty: refused
};

TEST(ElementAtOffsetTest, ColumnFromHereLeadsFromTheCurrentRow) {
    // Inside the row the path goes straight down, and the row itself is ".". Outside, it climbs to
    // the common ancestor first: from Items/Item to the Title in Offers, two steps up to Catalog
    // and then down Offers/Item/Title. Numbers appear where siblings share a name, as in Tag[2].
    // The last three row expressions yield no column.
    const ColumnCase cases[] = {
        {"//Item", "<Price>", "Price", "Price"},
        {"//Item", "id='2'", "id", "@id"},
        {"//Item", "<Item id='2'>", "Item", "."},
        {"//Item", "<Tag>y", "Tag", "Tag[2]"},
        {"//Items/Item", "<Tag>x", "Tag", "Tag[1]"},
        {"/Catalog/Items/Item", "<Title>C", "Title", "../../Offers/Item/Title"},
        {"//Items/Item", "<Title/>", "Title", "../../Extra/Title"},
        {"//Item", "<Title>B", "Title", "Title"},
        {"//Offers/Item", "<Price>", "Price", "../../Items/Item[2]/Price"},
        {"//Missing", "<Price>", "", ""},
        {"//Item[1]", "<Price>", "", ""},
        {"", "<Price>", "", ""},
    };
    const std::string text = kCatalog;
    for (const ColumnCase& c : cases) {
        // One past the start lies within the tag or the attribute name, so "id='2'" is located as
        // the attribute and "<Price>" as the element.
        const std::size_t offset = text.find(c.marker) + 1;
        const std::optional<ElementLocation> found = LocateElement(text, offset);
        ASSERT_TRUE(found) << c.marker;
        const auto column = ColumnFromHere(c.rows, *found, text, offset);
        EXPECT_EQ(column ? column->xpath : "", c.xpath) << c.rows << " at " << c.marker;
        EXPECT_EQ(column ? column->name : "", c.name) << c.rows << " at " << c.marker;
    }
}

} // namespace
} // namespace quintarel
