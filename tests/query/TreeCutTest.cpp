#include "query/DocumentEvaluation.h"
#include "query/RunHelpers.h"
#include "xml/XPath.h"

#include <gtest/gtest.h>

#include <memory>

namespace quintarel {
namespace {

using test::TempDir;

// Mixed content, comments and instructions everywhere, an entity holding markup, attribute
// defaults and IDs from the DTD, xml:lang and xml:space, a prefix, elements no query names holding
// some that one does, and white space that is content and that is not.
constexpr const char* kDocument = R"(<?xml version="1.0"?>
<!DOCTYPE r [
  <!ENTITY mark "<b>bold</b> and <Count>5</Count>">
  <!ENTITY co "C &amp; O">
  <!ATTLIST Item kind CDATA "plain" key ID #IMPLIED>
]>
<?top instruction?>
<r xmlns:m="urn:m">
  <!-- a comment in the root -->
  <Head><Title>Catalogue &co;</Title><Note>head note</Note></Head>
  <Items>
    <Item Name="a" m:id="1" key="k1" xml:lang="en">
      <Count>3</Count>
      <Price currency="EUR">1.5<!-- c --></Price>
      <Title>Tea &mark; &co;</Title>
      <Tags> <Tag>x</Tag> <!-- between --> <Tag>y</Tag> </Tags>
      <m:Note>n1 <Deep><Count>99</Count></Deep> &mark;</m:Note>
      <Extra><Inner>text</Inner>&mark;</Extra>
      <?pi data?>
    </Item>
    <Item Name="b" xml:space="preserve"> <Count>7</Count> <Extra> </Extra> <Title> T  b </Title> </Item>
    <Misc> <!-- only a comment --> </Misc>
    <Item Name="c"><Title>mixed <Extra>inner</Extra> tail</Title><Count/><Misc>m</Misc></Item>
  </Items>
</r>
)";

Query QueryOf(const std::string& rows, const std::vector<std::string>& columns) {
    Query query;
    query.rowExpression = rows;
    for (const std::string& column : columns)
        query.columns.push_back({"c" + std::to_string(query.columns.size()), column});
    return query;
}

std::shared_ptr<const TreeReads> ReadsOf(const Query& query) {
    return std::make_shared<const TreeReads>(QueryTreeReads(query));
}

QueryDocument Loaded(const std::filesystem::path& file, std::shared_ptr<const TreeReads> reads) {
    xml::ReadControl control;
    control.options.reads = std::move(reads);
    auto loaded = LoadDocument(file, xml::Decoding::ByDeclaration, control);
    EXPECT_TRUE(loaded) << loaded.error().describe();
    return loaded ? std::move(loaded).value() : QueryDocument{};
}

// The rows as text, or the run's error.
std::string RowsText(QueryDocument& document, const Query& query) {
    auto compiled = CompileQuery(query);
    if (!compiled)
        return "error " + compiled.error().describe();
    ResultTable table;
    table.setColumns(std::vector<std::string>(query.columns.size(), "c"));
    auto evaluated = EvaluateDocument(*compiled, document, table, nullptr);
    if (!evaluated)
        return "error " + evaluated.error().describe();
    std::string text;
    for (const auto& row : test::RowsOf(table)) {
        for (const std::string& cell : row)
            text += cell + "|";
        text += "\n";
    }
    return text;
}

struct CutCase {
    const char* rows;
    std::vector<std::string> columns;
};

// Whatever a query reads, the tree built for it gives the rows the whole tree gives.
TEST(TreeCutTest, ATreeBuiltForAQueryGivesTheRowsOfTheWholeTree) {
    const CutCase cases[] = {
        {"//Item", {"@Name", "Count", "Price/@currency", "Title", "Tags/Tag[2]"}},
        {"//Item[Count > 5]", {"."}},
        {"//Item", {"", "string-length()", "normalize-space()", "string(.)"}},
        {"//Item", {"name(..)", "count(../*)", "@kind", "@key", "lang('en')", "count(@*)"}},
        {"//Item", {"..", "string(Extra)", "Extra/.", "string(Tags)", "Price"}},
        {"//Item", {"count(Tags/Tag)", "boolean(m:Note)", "name(Extra/*)", "m:Note", "count(.//Count)"}},
        {"//Item", {"following-sibling::Item[1]/@Name", "preceding::Title[1]", "ancestor::r/Head/Note"}},
        {"//Item", {"Tags/text()", "count(node())", "comment()", "processing-instruction()"}},
        {"//Tag", {".", "count(preceding-sibling::Tag)", "name(../..)", "../@x"}},
        {"//Count", {".", "name(..)", "name(../..)", "count(ancestor::*)"}},
        {"//Title", {".", "name(..)", "lang('en')", "b", "Count"}},
        {"//Item/Title", {"b", "concat(Count, '/', name(Extra))"}},
        {"//Extra", {".", "Inner", "name(..)", "count(b)"}},
        {"//Misc", {".", "name(..)"}},
        {"//Items", {"count(Item)", "Misc", "count(Misc)", "Item[last()]/Title"}},
        {"//Head | //Item", {"Title", "Note"}},
        {"//Item[.//Count = 99]", {"@Name"}},
        {"//Item[Tags[. = 'x']]", {"@Name"}},
        {"//Item[key]", {"id('k1')/@Name", "@Name"}},
        {"//*[Count]", {"name()", "."}},
        {"//Item", {"@*", "dyn:evaluate('Title')", "str:concat(Tags/Tag)"}},
        {"(//Item)[2]", {"Title", "string(/)"}},
        {"//Item/..", {"count(Item)", "."}},
        {"//@Name", {".", "name(..)", "string(..)"}},
        {"//@currency | //@m:id", {".", "name(..)", "name(../..)"}},
        {"//Item", {"string(//@currency/..)", "//@currency/../../@Name"}},
        {"//Item", {"count(//namespace::*)", "count(namespace::m)"}},
        {"//Item", {"count(//namespace::m)"}},
        {"set:distinct(//Tag)", {"."}},
    };
    TempDir folder;
    const auto file = folder.write("doc.xml", kDocument);
    for (const CutCase& c : cases) {
        const Query query = QueryOf(c.rows, c.columns);
        QueryDocument whole = Loaded(file, nullptr);
        QueryDocument cut = Loaded(file, ReadsOf(query));
        EXPECT_EQ(RowsText(cut, query), RowsText(whole, query)) << c.rows << " with " << c.columns.front();
    }
}

// What the query can never read is not in the tree at all.
TEST(TreeCutTest, TheTreeHoldsNothingTheQueryCannotRead) {
    TempDir folder;
    const auto file = folder.write("doc.xml", R"(<!DOCTYPE r [<!ATTLIST Item kind CDATA "plain">]>
<?top instruction?>
<r xmlns:m="urn:m"><!-- c --><Head><Title>Catalogue</Title><Note>n</Note></Head>
<Items>
  <Item Name="a" m:id="1" xml:lang="en"><Count>3</Count><Title>Tea <b>x</b><!-- t --></Title>
    <m:Note>n1 <Deep><Count>9</Count></Deep></m:Note><Extra><Inner>t</Inner></Extra><?pi d?></Item>
  <Item Name="b" xml:space="preserve"> <Count>7</Count> <Extra> </Extra> </Item>
</Items></r>)");
    QueryDocument cut = Loaded(file, ReadsOf(QueryOf("//Item", {"@Name", "Title"})));
    xml::XPathEvaluator evaluator(cut.document);
    evaluator.bindPrefix("m", "urn:m");
    auto count = [&](const char* xpath) {
        std::string value;
        auto expression = xml::XPathExpression::Compile(std::string("count(") + xpath + ")");
        EXPECT_TRUE(expression && evaluator.appendValue(*expression, cut.document.documentNode(), value)) << xpath;
        return value;
    };
    EXPECT_EQ(count("//Item"), "2");
    // Elements named nowhere and holding none that are named go; those that hold one stay, as the
    // path to it, and so does everything in a Title, whose text is read.
    EXPECT_EQ(count("//m:Note | //Note | //Deep | //Inner | //Extra | //Count"), "0");
    EXPECT_EQ(count("/r/Head | /r/Items"), "2");
    EXPECT_EQ(count("//Title/b | //Title/comment()"), "2");
    // Attributes the query names, and those of the xml namespace; not those the DTD adds.
    EXPECT_EQ(count("//@Name"), "2");
    EXPECT_EQ(count("//@*"), "4");
    // Text, comments and instructions only where a value that holds them is read, and outside the root.
    EXPECT_EQ(count("//text()[not(ancestor::Title)] | //comment()[not(ancestor::Title)]"), "0");
    EXPECT_EQ(count("//processing-instruction()"), "1");
    EXPECT_EQ(count("//Title//text()"), "3");
}

} // namespace
} // namespace quintarel
