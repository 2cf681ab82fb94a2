/*
 * Tests the way of an XPath expression from its text to its result. Compile() gives either an
 * expression or an error with a message and, where known, an offset; a compiled expression then
 * goes to an evaluator over a document, together with a context node. The cases cover rejected and
 * accepted syntax, names above ASCII, document order, plain paths walked without the general
 * evaluator, limits on nesting, and the text made of numbers and errors. The tests stand in two
 * namespaces, and the later ones use the helpers of the first through xml::.
 */
#include "xml/XPath.h"
#include "xpath/ChildAxisSpelling.h"
#include "xpath/XPathNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stop_token>
#include <string>
#include <string_view>

namespace quintarel::xml {
namespace {

// The error of a compile, or null when it compiled.
const XPathError* ErrorOf(const Expected<XPathExpression, XPathError>& compiled) {
    // The pointer leads into the argument, so it is valid only as long as the compile's result.
    // Callers keep that result in a variable of its own for this reason.
    return compiled ? nullptr : &compiled.error();
}

// Whether the evaluation succeeded; `nodes` (or `node`) then holds what it selected.
bool SelectAll(XPathEvaluator& evaluator, const XPathExpression& expression, Node context, std::vector<Node>& nodes) {
    auto selected = evaluator.selectAll(expression, context);
    // After a failure the vector keeps what it held before, so look at the return value first.
    if (selected)
        nodes = *selected;
    return selected.ok();
}
// Success does not mean a match: when nothing is selected the call returns true and leaves a null
// node.
bool SelectFirst(XPathEvaluator& evaluator, const XPathExpression& expression, Node context, Node& node) {
    auto selected = evaluator.selectFirst(expression, context);
    if (selected)
        node = *selected;
    return selected.ok();
}

// The offset counts from 0 in the expression. It equals the expression's length when the text ends
// too early, as in "count(" with 6.
struct RejectedCase {
    const char* expression;
    const char* message;
    std::size_t offset;
};

TEST(XPathTest, RejectsWithTheLibrarysMessageAndOffset) {
    // A function or variable is reported where it begins, so foo in //zz[foo()] is at 5, and a
    // bracket where it stands. In the last case the quoted "[" and the closed predicate are passed
    // over, and the fault is the second of the two final brackets, at 16.
    const RejectedCase cases[] = {
        {"//b[", "Invalid expression", 4},
        {"//b/", "Invalid expression", 4},
        {"   ", "Invalid expression", 3},
        {"", "Invalid expression", 0},
        {"1 +* 2", "Invalid expression", 5},
        // The library itself only notices these when evaluation reaches them.
        {"count(", "Invalid expression", 6},
        {"//zz[foo()]", "Unregistered function", 5},
        {"//a[contains(., 'x']", "Invalid expression", 19},
        {"//a[ext:f(.)]", "Unregistered function", 4},
        {"substring('a')", "Invalid number of arguments", 0},
        {"//a[concat('x')]", "Invalid number of arguments", 4},
        {"//a[last(1)]", "Invalid number of arguments", 4},
        {"//a[$limit]", "Undefined variable", 4},
        {"translate(., 'a')", "Invalid number of arguments", 0},
        // A predicate opening with a predicate; the library would take minutes for a long run of them.
        {"//Item[[", "Invalid expression", 7},
        {"//Item[ [1]]", "Invalid expression", 8},
        {"//Item['[' = .][[", "Invalid expression", 16},
    };
    for (const RejectedCase& c : cases) {
        SCOPED_TRACE(c.expression);
        auto compiled = XPathExpression::Compile(c.expression);
        auto* error = ErrorOf(compiled);
        // Has to stop the test when there is no error, as the lines below go through the pointer.
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message, c.message);
        ASSERT_TRUE(error->offset.has_value());
        EXPECT_EQ(*error->offset, c.offset);
        EXPECT_EQ(error->expression, c.expression);
    }
}

// Refused in one pass: at this length the library's own parse would run past the test's time.
TEST(XPathTest, RejectsALongRunOfBracketsAtOnce) {
    const std::string expression = "//Item" + std::string(2000000, '[');
    auto compiled = XPathExpression::Compile(expression);
    auto* error = ErrorOf(compiled);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, "Invalid expression");
    // The same place as in the short "//Item[[": the second bracket already settles it, however
    // many follow.
    EXPECT_EQ(error->offset, std::optional<std::size_t>(7));
}

TEST(XPathTest, AcceptsTheWholeLanguage) {
    // Among these are brackets and parentheses inside string literals, which must not count as
    // syntax, operator words such as div and and used as element names, and a line break before a
    // predicate.
    const char* accepted[] = {
        "//Item/@Name",
        "/Items/Item[@Name=\"Item1\"]/Count",
        "//a[position() = last()] | //b[not(@c)]",
        "count(//a) * 2 div 3 mod 4",
        "//*[local-name() = 'x' and string-length(normalize-space(.)) > 0]",
        "//a[contains(., '(unbalanced')]",
        "//a[. = '[[' or . = \"[ [\"][1]",
        "ancestor-or-self::node()[1]/following-sibling::*[2]/text()",
        "//processing-instruction('pi') | //comment()",
        "//a[substring(., 1, 2) = 'ab' or starts-with(name(), 'x')]",
        "//a[concat('a', 'b', 'c') = translate(., 'abc', 'ABC')]",
        "//a[normalize-space()]",
        "//ordered | //div | //and",
        "//a\r\n  [@b]",
        "//\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C",
    };
    for (const char* expression : accepted) {
        SCOPED_TRACE(expression);
        auto compiled = XPathExpression::Compile(expression);
        // Adds a failure without ending the test, so all rejected expressions are listed in one
        // run.
        if (auto* error = ErrorOf(compiled))
            ADD_FAILURE() << error->describe();
    }
}

TEST(XPathTest, NamesAboveAsciiAfterALeadingSlash) {
    Document document;
    ASSERT_TRUE(document.parseText("<Каталог Имя='к'><Товар Имя='а'>1</Товар><Товар Имя='б'>2</Товар>"
                                   "<Προϊόν>3</Προϊόν><商品>4</商品><x>/Товар</x></Каталог>"));
    XPathEvaluator evaluator(document);
    // Each selected node adds its text and a space, in document order. The cases put such a name
    // after a slash at the start, in parentheses, in a union and within a predicate. In the last
    // one '/Товар' is a string to compare with the text of x, so it has to reach the evaluator
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"/Каталог/Товар", "1 2 "},
        {"(/Каталог/Товар)[1]", "1 "},
        {"/Каталог/Товар[@Имя=\"б\"] | /Каталог/Товар[1]", "1 2 "},
        {"/Каталог/Προϊόν | /Каталог/商品", "3 4 "},
        {"//Товар[/Каталог/@Имя = 'к'][last()]", "2 "},
        {"/Каталог/*[count(/Каталог/Товар) = 2][3]", "3 "},
        {"/ Каталог /\r\n商品", "4 "},
        {"//x[. = '/Товар'] | //x[. = \"/Товар\"]", "/Товар "},
    };
    for (const auto& [expression, selected] : cases) {
        SCOPED_TRACE(expression);
        auto compiled = XPathExpression::Compile(expression);
        auto* error = ErrorOf(compiled);
        // The message is built only when the assertion fails, so a null error is not followed
        // here.
        ASSERT_EQ(error, nullptr) << error->describe();
        std::vector<Node> nodes;
        ASSERT_TRUE(SelectAll(evaluator, compiled.value(), document.documentNode(), nodes));
        std::string texts;
        for (Node node : nodes)
            texts += node.text() + " ";
        EXPECT_EQ(texts, selected);
    }

    // A rejected expression is placed in the text as typed, as its ASCII twin is.
    const std::pair<const char*, const char*> rejected[] = {
        {"(/Каталог/Товар[)", "(/abcdefg/abcde[)"},
        {"/Каталог/Товар | /Товар[", "/abcdefg/abcde | /abcde["},
        {"(/Б/Б/Б/Б]", "(/b/b/b/b]"},
    };
    // A twin has an ASCII letter for each letter of the original, so both have the same number of
    // characters but not of bytes. Equal character positions show that neither the bytes nor a
    // respelling of the path shifts the place reported.
    for (const auto& [expression, twin] : rejected) {
        SCOPED_TRACE(expression);
        auto compiled = XPathExpression::Compile(expression);
        auto compiledTwin = XPathExpression::Compile(twin);
        ASSERT_TRUE(!compiled.ok());
        ASSERT_TRUE(!compiledTwin.ok());
        const XPathError& error = compiled.error();
        EXPECT_EQ(error.expression, expression);
        EXPECT_EQ(error.message, compiledTwin.error().message);
        EXPECT_EQ(error.characterPosition(), compiledTwin.error().characterPosition());
        // Positions count from 1, so a zero on both sides must not pass as agreement.
        EXPECT_GT(error.characterPosition(), 0u);
    }
}

TEST(XPathTest, SpellsOutOnlyStepsAfterASingleSlash) {
    // Only a name that begins above ASCII and follows a single slash gets "child::". A double
    // slash, an attribute, a name starting with an underscore and text in quotes stay as they are,
    // also when the quote is not closed. White space between slash and name is kept.
    const std::pair<const char*, const char*> cases[] = {
        {"/Б", "/child::Б"},
        {"(/Б | a/ Б)", "(/child::Б | a/ child::Б)"},
        {"//Б/@Б", "//Б/@Б"},
        {"/a/_Б", "/a/_Б"},
        {"//*[. = '/Б' or . = \"/Б\"]/Б", "//*[. = '/Б' or . = \"/Б\"]/child::Б"},
        {"'/Б", "'/Б"},
    };
    for (const auto& [typed, spelled] : cases)
        EXPECT_EQ(ChildAxisSpelling(typed).text(), spelled) << typed;

    ChildAxisSpelling twice("/Б/Б");
    ASSERT_EQ(twice.text(), "/child::Б/child::Б");
    // The offset in the typed text for each byte of the longer one. Byte 0 is the slash; bytes 1
    // to 7 are the added "child::" and byte 8 begins the letter, so all eight lead to offset 1,
    // where the letter was typed. Its second byte gives 2, the next slash 3, and then the pattern
    // repeats.
    const std::size_t typed[] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 6};
    // Runs one past the last byte, since an error may be placed at the end of the text: offset 20
    // there is 6 in the typed one.
    for (std::size_t offset = 0; offset <= twice.text().size(); ++offset)
        EXPECT_EQ(twice.typedOffset(offset), typed[offset]) << offset;
}

TEST(XPathTest, ListsThePrefixesOfNameTests) {
    // A prefix is listed at each use, so o comes three times, with the offset where it begins. The
    // axis in child:: is not taken for a prefix, and xml is left out, as XML itself binds it.
    auto compiled = XPathExpression::Compile("//o:Line[@xsi:type = 'x'][o:*]/child::o:Part | //xml:lang | f");
    ASSERT_TRUE(compiled.ok());
    std::string listed;
    for (const PrefixUse& use : compiled.value().prefixes())
        listed += use.prefix + "@" + std::to_string(use.offset) + " ";
    EXPECT_EQ(listed, "o@2 xsi@10 o@26 o@38 ");
}

TEST(XPathTest, SelectsInDocumentOrderFromAnyContext) {
    Document document;
    ASSERT_TRUE(document.parseText("<r><a n='1'><b>x</b></a><a n='2'><b>y</b><b>z</b></a></r>"));
    auto compile = [](const char* text) { return XPathExpression::Compile(text).value(); };
    XPathEvaluator evaluator(document);

    std::vector<Node> nodes;
    // The union names b before a, yet the nodes must come as they stand in the document: the first
    // a, its b, the second a, and its two b elements.
    ASSERT_TRUE(SelectAll(evaluator, compile("//b | //a"), document.documentNode(), nodes));
    std::string order;
    for (Node node : nodes)
        order += node.name() + node.text() + " ";
    EXPECT_EQ(order, "ax bx ayz by bz ");

    // The third node in that order is the second a, whose children are y and z.
    Node second = nodes[2];
    Node first;
    // The first node in document order is wanted, so y is right although the expression names the
    // last b first.
    ASSERT_TRUE(SelectFirst(evaluator, compile("b[last()] | b"), second, first));
    EXPECT_EQ(first.text(), "y");
    // Selecting nothing is a success that replaces the node found before with a null one.
    ASSERT_TRUE(SelectFirst(evaluator, compile("c"), second, first));
    EXPECT_FALSE(first);

    // A count is a number, not a node-set, so there is no first node to select.
    auto selected = evaluator.selectFirst(compile("count(b)"), second);
    ASSERT_FALSE(selected);
    EXPECT_NE(selected.error().message.find("Invalid type"), std::string::npos);

    // Text and markup after an element that holds elements come after its descendants, also once
    // the elements are numbered for queries.
    Document mixed;
    ASSERT_TRUE(mixed.parseText("<r><i><x a='1'><y>deep</y></x>tail<!--c--><z/>end</i></r>"));
    // Called before the evaluator is made. The order checked below must come out right with the
    // numbering in place too.
    mixed.indexForQueries();
    XPathEvaluator overMixed(mixed);
    nodes.clear();
    ASSERT_TRUE(
        SelectAll(overMixed, compile("//i/text() | //comment() | //y | //x/@a | //z"), mixed.documentNode(), nodes));
    order.clear();
    for (Node node : nodes)
        order += node.text() + " ";
    // The attribute, the text deep, the tail, the comment, the empty z, which leaves two spaces in
    // a row, and the end.
    EXPECT_EQ(order, "1 deep tail c  end ");
}

// An evaluator over the next document starts afresh, whatever the one before it bound or was told.
TEST(XPathTest, EachEvaluatorStartsWithTheModulesPrefixesAndNoStop) {
    // Compiled once and used by both evaluators below, so whatever the expression itself keeps is
    // carried along as well.
    const XPathExpression tokens = XPathExpression::Compile("count(str:tokenize(/r, ','))").value();
    Document first;
    ASSERT_TRUE(first.parseText("<r>a,b</r>"));
    {
        // This evaluator has the str prefix bound elsewhere and is given a token on which a stop
        // is requested before it starts, so its evaluation must fail. The block ends it before the
        // next one is made.
        XPathEvaluator stopped(first);
        stopped.bindPrefix("str", "urn:elsewhere");
        std::stop_source stop;
        stopped.stopWhen(stop.get_token());
        stop.request_stop();
        std::string ignored;
        EXPECT_FALSE(stopped.appendValue(tokens, first.documentNode(), ignored));
    }
    Document second;
    ASSERT_TRUE(second.parseText("<r>x,y,z</r>"));
    XPathEvaluator fresh(second);
    std::string count;
    ASSERT_TRUE(fresh.appendValue(tokens, second.documentNode(), count));
    EXPECT_EQ(count, "3");
}

TEST(XPathTest, DescribesWhereItStopped) {
    // The offset counts bytes from 0 and the position characters from 1. The two slashes take two
    // bytes and the two Cyrillic letters four, so the bracket is at byte 6 but is the fifth
    // character.
    XPathError error{"Invalid expression", 6, "//\xD0\x96\xD0\xB8["};
    EXPECT_EQ(error.characterPosition(), 5u);
    EXPECT_EQ(error.describe(), "Invalid expression at character 5 of the expression \"//\xD0\x96\xD0\xB8[\".");
    EXPECT_EQ(XPathError({"Invalid type", std::nullopt, "x"}).describe(), "Invalid type in the expression \"x\".");
}

} // namespace
} // namespace quintarel::xml

namespace quintarel {
namespace {

TEST(SimplePathTest, RecognisesOnlyPlainChildAndAttributePaths) {
    using Kind = SimpleStep::Kind;
    // A step holds its kind, its name and its position, where 0 means that no position was given.
    EXPECT_EQ(
        ParseSimplePath("Tags/Tag[12]/@x.y"),
        (std::vector<SimpleStep>{{Kind::Child, "Tags", 0}, {Kind::Child, "Tag", 12}, {Kind::Attribute, "x.y", 0}}));
    // The dot is a step with all its fields at their defaults.
    EXPECT_EQ(ParseSimplePath("./\xD0\x96"), (std::vector<SimpleStep>{{}, {Kind::Child, "\xD0\x96", 0}}));
    // These are left to the general evaluator, also those that are valid XPath. A position is
    // accepted only in its plain form, so [01] and [1 ] do not pass, nor do white space, prefixes
    // and wildcards.
    for (const char* general :
         {"",     "/a",     "a//b",  "a/", "..",      "@a/b",     "a[0]", "a[01]", "a[last()]", "p:a",
          "@p:a", "text()", "a | b", " a", "a[1][2]", "child::a", "*",    "@*",    "1a",        "a[1 ]"})
        EXPECT_FALSE(ParseSimplePath(general)) << general;
}

TEST(SimplePathTest, WalksToTheSameNodeAsTheGeneralEvaluator) {
    // Besides plain t elements there are some in a namespace, by a prefix and by a default
    // declaration, and an attribute b with a prefix beside one without. A name without a prefix
    // must not match the namespaced ones.
    xml::Document document;
    ASSERT_TRUE(document.parseText("<r a='1'><t>x<b/></t><t b='2'><u>1</u><u b='3'>2</u></t><p:t xmlns:p='urn:p' "
                                   "b='4'/><t><u>3</u><u>4</u><u>5</u></t><t xmlns='urn:d'><u>6</u></t>"
                                   "<t xmlns:q='urn:q' q:b='7' b='8'/></r>"));
    auto compile = [](std::string text) { return xml::XPathExpression::Compile(text).value(); };
    xml::XPathEvaluator evaluator(document);
    std::vector<xml::Node> contexts;
    // Takes attributes, texts and the document node as contexts too, where many of the paths
    // select nothing.
    ASSERT_TRUE(xml::SelectAll(evaluator, compile("//node() | //@* | /"), document.documentNode(), contexts));
    for (const char* path : {"t", "t/u", "t/u[2]", "t[2]/u[2]/@b", "t/@b", "u[3]", "@b", ".", "./u/.", "t[9]", "b"}) {
        auto fast = compile(path);
        // Parentheses keep the meaning but stop the path from counting as simple, so the same
        // question goes both ways. The two checks below make sure that it does.
        auto general = compile(std::string("(") + path + ")");
        ASSERT_TRUE(fast.simplePath()) << path;
        ASSERT_FALSE(general.simplePath()) << path;
        for (xml::Node context : contexts) {
            xml::Node expected;
            xml::Node actual;
            ASSERT_TRUE(xml::SelectFirst(evaluator, general, context, expected));
            ASSERT_TRUE(xml::SelectFirst(evaluator, fast, context, actual));
            // Compares the nodes, not their texts, which could be equal for different nodes. Where
            // neither way finds anything, two null nodes are equal.
            EXPECT_EQ(actual, expected) << path << " from " << context.name() << " " << context.text();
        }
    }
}

std::string Repeat(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Nesting past the library's recursion limit is a rejected expression, never a stack overflow.
TEST(XPathTest, RejectsExpressionsNestedTooDeeply) {
    // All are balanced and would be valid if they were shallower, so the depth is the only ground
    // for refusal. Nesting is built from parentheses, function calls, predicates and arguments.
    const std::string cases[] = {
        Repeat("(", 50000) + "//Item" + Repeat(")", 50000),
        Repeat("not(", 50000) + "1" + Repeat(")", 50000),
        "//a" + Repeat("[b", 20000) + Repeat("]", 20000),
        Repeat("concat(", 5000) + "'x'" + Repeat(", 'y')", 5000),
    };
    for (const std::string& expression : cases) {
        // Only the beginning goes into the trace, as the expressions are up to hundreds of
        // thousands of characters long. For the same reason the description must be shortened,
        // which the last check holds it to.
        SCOPED_TRACE(expression.substr(0, 12));
        auto compiled = xml::XPathExpression::Compile(expression);
        auto* error = xml::ErrorOf(compiled);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message, "Expression nested too deeply");
        EXPECT_LT(error->describe().size(), 300u);
    }
}

// Long flat expressions compile; evaluating them either answers or is rejected, and never crashes.
TEST(XPathTest, EvaluatesLongFlatExpressionsWithoutCrashing) {
    xml::Document document;
    ASSERT_TRUE(document.parseText("<a><a/></a>"));
    xml::XPathEvaluator evaluator(document);
    // Long without nesting: 100000 additions, predicates, steps and union members.
    for (const std::string& expression : {"(" + Repeat("1 + ", 100000) + "1) = 0 or /a", "/a" + Repeat("[1]", 100000),
                                          Repeat("/a", 100000), Repeat("/a | ", 100000) + "/a"}) {
        SCOPED_TRACE(expression.substr(0, 12));
        auto compiled = xml::XPathExpression::Compile(expression);
        auto* rejected = xml::ErrorOf(compiled);
        // The refusal may come at the compile or only in the evaluation below, and the message has
        // to be the same.
        if (rejected != nullptr) {
            EXPECT_EQ(rejected->message, "Expression nested too deeply");
            continue;
        }
        auto selected = evaluator.selectAll(compiled.value(), document.documentNode());
        if (!selected) {
            EXPECT_EQ(selected.error().message, "Expression nested too deeply");
        }
    }
}

TEST(XPathNumberTest, WritesNumbersAsXPathsStringDoes) {
    // Minus zero loses its sign, and large and small numbers are written out without an exponent.
    // 0.1 + 0.2 needs 17 digits to be told from 0.3. The literal 9007199254740993 is 2^53 + 1,
    // which a double cannot hold, so it is already 9007199254740992 when passed.
    const std::pair<double, const char*> cases[] = {
        {3, "3"},
        {-0.0, "0"},
        {0.5, "0.5"},
        {-1.25, "-1.25"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1000000000000000000000"},
        {1.5e-7, "0.00000015"},
        {9007199254740993.0, "9007199254740992"},
        {std::nan(""), "NaN"},
        {HUGE_VAL, "Infinity"},
        {-HUGE_VAL, "-Infinity"},
    };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(XPathNumberText(number), text);
}

TEST(XPathErrorTest, ShowsALongExpressionAroundItsFault) {
    const std::string expression = Repeat("a/", 1000) + "\xD0\x96[" + Repeat("b/", 1000);
    // The bracket comes after 2000 bytes of "a/" and a letter of two bytes, so it is at byte 2002.
    // Counted in characters from 1 it is number 2002 too: 2001 stand before it.
    const XPathError error{"Invalid expression", 2002, expression};
    const std::string shown = error.describe();
    EXPECT_EQ(shown.find("Invalid expression at character 2002 of the expression \"…"), 0u) << shown;
    EXPECT_NE(shown.find("a/\xD0\x96[b/"), std::string::npos);
    EXPECT_LT(shown.size(), 250u);
    // The ellipsis takes three bytes in UTF-8, which with the quotation mark and the full stop
    // makes five. It shows that the text is cut at its end as well as at its start.
    EXPECT_EQ(shown.substr(shown.size() - 5), "…\".");
}

} // namespace
} // namespace quintarel
