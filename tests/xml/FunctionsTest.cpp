/*
 * Evaluates XPath calls on a small fixed document and compares the text they give, or the message
 * and offset they fail with. Most tests are tables of cases that go through Check() to Cell(),
 * which parses, compiles and evaluates afresh for each case, so nothing carries over from one to
 * the next. Tests about node limits, made nodes and reuse keep a document, an expression or an
 * evaluator of their own. The last test walks the catalogue of signatures and calls what it lists.
 */
#include "xml/OwnFunctions.h"
#include "xml/XPath.h"
#include "xpath/CaseMapping.h"
#include "xpath/FunctionSignatures.h"
#include "xpath/Regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quintarel::xml {
namespace {

// Relative paths in the cases start at r. The third n is no number, which lets the numeric
// functions meet one. The bad element holds a broken pattern that is known only once the
// expression is evaluated, and self holds an expression that evaluates itself.
const char* const kSample = "<r><i n='3'>Été</i><i n='-1.5'>straße</i><i n='x'/><d>2024-03-01</d>"
                            "<bad>(</bad><self>dyn:evaluate(string(/r/self))</self></r>";

// The cell an expression gives with the root element as context: its value, "! message" for a
// failed evaluation, "! message @offset" for a rejected expression.
std::string Cell(const std::string& expression) {
    Document document;
    // Returned as a cell, so a broken sample shows up as a failed comparison in whichever case is
    // running.
    if (!document.parseText(kSample))
        return "sample does not parse";
    auto compiled = XPathExpression::Compile(expression);
    if (!compiled) {
        const XPathError& error = compiled.error();
        // The test is whether there is an offset, not whether it is above zero: offset 0, the
        // start of the expression, is printed as " @0".
        return "! " + error.message + (error.offset ? " @" + std::to_string(*error.offset) : "");
    }
    XPathEvaluator evaluator(document);
    std::string out;
    // Only failures from here lack an offset. A case that expects "@" is therefore one refused by
    // Compile(), before any evaluation.
    if (auto status = evaluator.appendValue(*compiled, document.root(), out); !status)
        return "! " + status.error().message;
    return out;
}

struct Case {
    std::string expression;
    std::string cell;
};

// Uses EXPECT, so a failing case does not keep the later ones from running, and the expression
// printed tells which one it was.
void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(Cell(c.expression), c.cell) << c.expression;
}

TEST(FunctionsTest, EndsWith) {
    // An empty ending fits any text. The wrong argument count is placed at offset 0, where the
    // call begins.
    Check({
        {"ends-with('abc', 'bc')", "true"},
        {"ends-with('abc', '')", "true"},
        {"ends-with('', 'a')", "false"},
        {"ends-with(i[1], 'té')", "true"},
        {"ends-with('abc')", "! Invalid number of arguments @0"},
    });
}

TEST(FunctionsTest, CaseMapping) {
    // Mapping may change the length, as the one letter ß becomes SS, and may depend on the place
    // in the word: the last sigma of ΣΑΣ becomes ς, the first σ. A number is turned into its text
    // first.
    Check({
        {"upper-case(i[1])", "ÉTÉ"},
        {"lower-case('ÉTÉ')", "été"},
        {"upper-case(i[2])", "STRASSE"},
        {"lower-case('ΣΑΣ')", "σας"},
        {"upper-case(12)", "12"},
        {"upper-case()", "! Invalid number of arguments @0"},
        {"lower-case('a', 'b')", "! Invalid number of arguments @0"},
    });
}

TEST(FunctionsTest, Matches) {
    // Offsets count from the start of the whole expression, not of the pattern. In matches('x',
    // 'a(') the pattern's text begins at 14, and the parenthesis is missed two characters on, at
    // 16. A literal pattern is refused when compiled; the one read from the bad element fails only
    // in evaluation and so has no offset.
    Check({
        {"matches('abc', 'b')", "true"},
        {"matches('abc', '^B$', 'i')", "false"},
        {"matches('ABC', '^abc$', 'i')", "true"},
        {"matches('a\nb', '^b$')", "false"},
        {"matches('a\nb', '^b$', 'm')", "true"},
        {"matches('a\nb', 'a.b')", "false"},
        {"matches('a\nb', 'a.b', 's')", "true"},
        {"matches('ab\n', 'b$')", "false"},
        {"matches('ab', 'a b', 'x')", "true"},
        {"matches(i[1], '^\\w{3}$')", "true"},
        {"matches('x', 'a(')", "! Invalid regular expression: missing closing parenthesis @16"},
        {"matches('x', 'a', 'q')", "! Invalid regular expression flags \"q\" @19"},
        {"matches('x', bad)", "! Invalid regular expression: missing closing parenthesis"},
        {"matches('x')", "! Invalid number of arguments @0"},
        // XPath's dialect, not PCRE2's: its escapes and classes, and PCRE2's own constructs refused
        // where they stand (the other engine's table is tests/xpath/regex-cases.xml).
        {"replace('a_b', '\\w', 'x')", "x_x"},
        {"replace('education', '[a-z-[aeiou]]', '')", "euaio"},
        {"replace('aβ', '\\p{IsGreek}', 'g')", "ag"},
        {"replace('aaa', 'a+?', 'x')", "xxx"},
        {"matches('x', 'a(?=b)')", "! Invalid regular expression: quantifier does not follow a repeatable item @16"},
        {"matches('x', 'ab\\b')",
         "! Invalid regular expression: \"\\b\" is no escape of XPath's regular expressions @16"},
        {"matches('x', '(a)\\2')",
         "! Invalid regular expression: back-reference \\2 names no group closed before it @17"},
        {"matches('x', '[a-z-[x]y]')", "! Invalid regular expression: \"]\" expected after the subtracted class @22"},
        {"matches('x', ' a ( ', 'x')", "! Invalid regular expression: missing closing parenthesis @19"},
        // Nested quantifiers over a long text fail at PCRE2's limits instead of running for ever.
        {"matches(concat(str:padding(40, 'a'), '!'), '^(a+)+$')", "! Regular expression: match limit exceeded"},
    });
}

TEST(FunctionsTest, Replace) {
    // A reference takes only as many digits as there are groups: with one group, $12 is group 1
    // followed by the digit 2, which gives a2b. A reference to a group the pattern does not have
    // gives nothing, so replacing a by $1 leaves b. In the literal 'a$', whose text begins at 21,
    // the "$" stands at 22.
    Check({
        {"replace('abc', 'b', 'X')", "aXc"},
        {"replace('abcb', 'b', '[$0]')", "a[b]c[b]"},
        {"replace('2024-03-01', '(\\d+)-(\\d+)-(\\d+)', '$3.$2.$1')", "01.03.2024"},
        {"replace('abc', 'b', '\\$\\\\')", "a$\\c"},
        {"replace('aXa', 'x', '-', 'i')", "a-a"},
        {"replace('ab', '(a)', '$12')", "a2b"},
        {"replace('ab', 'a', '$1')", "b"},
        {"replace('été', 'é', 'e')", "ete"},
        {"replace('abc', 'x*', '-')", "! The regular expression of replace() matches the empty string"},
        {"replace('abc', 'b', 'a$')", "! Invalid replacement string: \"$\" must be followed by a digit @22"},
        {"replace('abc', 'b', '\\n')", "! Invalid replacement string: \"\\\" must be followed by \"\\\" or \"$\" @21"},
        {"replace('abc', '[', 'x')", "! Invalid regular expression: missing terminating ] for character class @17"},
        {"replace('abc', 'b')", "! Invalid number of arguments @0"},
    });
}

TEST(FunctionsTest, StringJoin) {
    // The separator may be left out, and no nodes give an empty text. A string in place of a
    // node-set is noticed only in evaluation, so it has no offset, unlike a wrong argument count.
    Check({
        {"string-join(i/@n, ', ')", "3, -1.5, x"},
        {"string-join(i)", "Étéstraße"},
        {"string-join(nothing, ',')", ""},
        {"string-join('a', ',')", "! Invalid type"},
        {"string-join()", "! Invalid number of arguments @0"},
    });
}

TEST(FunctionsTest, Numbers) {
    // The predicate leaves out the value that is no number: the average of 3 and -1.5 is 0.75.
    // With that value included the result is NaN.
    Check({
        {"abs(-2.5)", "2.5"},
        {"abs(i[1]/@n)", "3"},
        {"abs('x')", "NaN"},
        {"abs(1, 2)", "! Invalid number of arguments @0"},
        {"min(i/@n[. != 'x'])", "-1.5"},
        {"max(i/@n[. != 'x'])", "3"},
        {"avg(i/@n[. != 'x'])", "0.75"},
        {"min(i/@n)", "NaN"},
        // No nodes give nothing: an empty node-set.
        {"avg(nothing)", ""},
        {"count(max(nothing))", "0"},
        {"min(3)", "! Invalid type"},
        {"max()", "! Invalid number of arguments @0"},
    });
}

TEST(FunctionsTest, DocumentUriOfTextIsEmpty) {
    // Cell() parses the document from memory, not from a file, so there is no address to give.
    Check({
        {"document-uri(/)", ""},
        {"document-uri()", ""},
        {"document-uri(1)", "! Invalid type"},
        {"document-uri(/, /)", "! Invalid number of arguments @0"},
    });
}

TEST(FunctionsTest, ExsltModules) {
    // Padding counts characters, not bytes, and cuts the last repeat short: 3 of 'abcd' is abc.
    // Without the flag g only the first match is replaced. The first node of regexp:match is the
    // whole match, so [2] is the first group.
    Check({
        {"str:padding(3, '-')", "---"},
        {"str:padding(4, 'éx')", "éxéx"},
        {"str:padding(3, 'abcd')", "abc"},
        {"str:padding(2)", "  "},
        {"str:padding(-1)", ""},
        {"str:padding(1000000000000)", "! str:padding: a length above 16777216"},
        {"str:tokenize('a b c')[2]", "b"},
        {"count(str:tokenize('a,b', ','))", "2"},
        {"string-join(str:split('a--b', '--'), '+')", "a+b"},
        {"math:sqrt(16)", "4"},
        {"math:max(i/@n[. != 'x'])", "3"},
        {"count(set:distinct(i/@n | i/@n))", "3"},
        {"date:year(d)", "2024"},
        {"date:day-name(d)", "Friday"},
        {"dyn:evaluate('1 + 2')", "3"},
        {"regexp:test('abc', 'B', 'i')", "true"},
        {"regexp:replace('a.b.c', '\\.', 'g', '-')", "a-b-c"},
        {"regexp:replace('a.b.c', '\\.', '', '-')", "a-b.c"},
        {"regexp:match('2024-03', '(\\d+)-(\\d+)')[2]", "2024"},
        {"string-join(regexp:match('a1b22', '\\d+', 'g'), '|')", "1|22"},
        {"regexp:test('a', 'a', 'm')", "! Invalid regular expression flags \"m\" @23"},
        {"str:padding()", "! Invalid number of arguments @0"},
        {"str:nothing(1)", "! Unregistered function @0"},
        {"nothing:padding(1)", "! Unregistered function @0"},
        // Calls built at run time are held to the catalogue's argument counts by the functions themselves.
        {"dyn:evaluate(\"ends-with('ab', 'b')\")", "true"},
        {"dyn:evaluate(\"str:padding(2, 'ab')\")", "ab"},
        {"dyn:evaluate(\"regexp:replace('ab', 'b', '', 'c')\")", "ac"},
        {"dyn:evaluate(\"ends-with('ab')\")", "! Invalid number of arguments"},
        {"dyn:evaluate(\"str:padding()\")", "! Invalid number of arguments"},
        {"dyn:evaluate(\"regexp:replace('ab', 'b', '')\")", "! Invalid number of arguments"},
        // An expression that evaluates itself ends as too deep, not as a crash.
        {"dyn:evaluate(string(self))", "! Expression nested too deeply"},
    });
}

// Functions that build node-sets in loops of their own keep the library's results and fail past a
// bound on the nodes they make, in one pass: the library's own would take minutes and gigabytes.
TEST(FunctionsTest, NodeSetsBuiltByFunctionsAreBounded) {
    // The bound is 1048576 tokens, and both sides of it are tried: that many pass, one more fails.
    // Padding 'a ' to 2097154 characters repeats it 1048577 times, one token too many. Empty
    // pieces are dropped, so 'a,,b,' gives two tokens, and an empty separator splits into
    // characters. A node that several contexts map to counts once, as with '/r'.
    Check({
        {"count(str:tokenize('  a \t b '))", "2"},
        {"string-join(str:tokenize('a,b;c', ';,'), '+')", "a+b+c"},
        {"string-join(str:tokenize('aéb', ''), '+')", "a+é+b"},
        {"string-join(str:split('a,,b,', ','), '+')", "a+b"},
        {"string-join(str:split('a b'), '+')", "a+b"},
        {"string-join(str:split('ab', ''), '+')", "a+b"},
        {"count(str:tokenize(str:padding(1048576, 'a'), ''))", "1048576"},
        {"str:tokenize(str:padding(1048577, 'a'), '')", "! str:tokenize: more than 1048576 tokens"},
        {"str:tokenize(str:padding(2097154, 'a '))", "! str:tokenize: more than 1048576 tokens"},
        {"str:tokenize(str:padding(16777216, 'a'), '')", "! str:tokenize: more than 1048576 tokens"},
        {"count(str:split(str:padding(2097152, 'a,'), ','))", "1048576"},
        {"str:split(str:padding(2097154, 'a,'), ',')", "! str:split: more than 1048576 tokens"},
        {"str:split(str:padding(16777216, 'a'), '')", "! str:split: more than 1048576 tokens"},
        {"string-join(dyn:map(i, 'string(@n)'), '|')", "3|-1.5|x"},
        {"count(dyn:map(i | i, '/r'))", "1"},
        {"string-join(dyn:map(i, 'number(@n) * 2'), '|')", "6|-3|NaN"},
        {"string-join(dyn:map(i, 'position() = last()'), '|')", "||true"},
        {"count(dyn:map(i, ''))", "0"},
        {"dyn:map(i)", "! Invalid number of arguments @0"},
    });
    // One inner map makes 200000 nodes, which is under the bound, while six make 1200000. The
    // failure therefore has to come from nodes added up over several contexts. Left to finish, the
    // maps would go through 200000 * 200000 nodes.
    std::string nodes;
    for (int i = 0; i < 200000; ++i)
        nodes += "<n/>";
    Document document;
    ASSERT_TRUE(document.parseText("<r>" + nodes + "</r>"));
    XPathEvaluator evaluator(document);
    auto nested = XPathExpression::Compile("count(dyn:map(//n, \"dyn:map(//n, '.')\"))");
    ASSERT_TRUE(nested);
    std::string out;
    auto status = evaluator.appendValue(*nested, document.root(), out);
    // Asserted, not just expected, because the next line reads the error, which is there only
    // after a failure.
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message, "dyn:map: more than 1048576 nodes");
}

TEST(FunctionsTest, RowsMadeByFunctionsStayValidForTheirColumns) {
    Document document;
    ASSERT_TRUE(document.parseText("<r/>"));
    XPathEvaluator evaluator(document);
    // The rows are nodes made by a function and not part of the document. The column makes nodes
    // of its own in the same evaluator, which must not invalidate the rows still to come.
    auto rows = XPathExpression::Compile("str:tokenize('a b c')");
    auto column = XPathExpression::Compile("concat(., str:tokenize('x y')[2])");
    ASSERT_TRUE(rows && column);
    auto nodes = evaluator.selectAll(*rows, document.root());
    ASSERT_TRUE(nodes);
    std::string cells;
    for (Node node : *nodes)
        ASSERT_TRUE(evaluator.appendValue(*column, node, cells).ok());
    // appendValue() adds to what the string holds, so the three cells run together: a, b and c,
    // each followed by the y that is the column's second token.
    EXPECT_EQ(cells, "aybycy");
}

// A compiled expression keeps what the library looked up for a module's function: the namespace
// must still be there for the evaluators of later documents, whatever prefixes the earlier bound.
TEST(FunctionsTest, ModuleFunctionsStayCallableFromEvaluatorToEvaluator) {
    Document document;
    ASSERT_TRUE(document.parseText("<r>a b</r>"));
    auto expression = XPathExpression::Compile("concat(regexp:replace(., ' ', 'g', '-'), count(str:tokenize(.)))");
    ASSERT_TRUE(expression);
    // The expression is compiled once, outside the loop, while an evaluator lasts for one round.
    // Binding p to another namespace each time makes sure that the rounds do differ.
    for (int document_ = 0; document_ < 3; ++document_) {
        XPathEvaluator evaluator(document);
        evaluator.bindPrefix("p", "urn:p" + std::to_string(document_));
        std::string cell;
        ASSERT_TRUE(evaluator.appendValue(*expression, document.root(), cell).ok()) << document_;
        EXPECT_EQ(cell, "a-b2");
    }
}

// The catalogue and the implementations agree: each function it lists evaluates with its fewest
// arguments, and each function of ours is listed under the prefix it is registered with.
TEST(FunctionsTest, TheCatalogueAndTheImplementationsAgree) {
    // An empty prefix stands for functions called by their bare name.
    std::vector<std::pair<std::string_view, std::span<const FunctionSignature>>> listed{{"", CoreFunctions()},
                                                                                        {"", MoreFunctions()}};
    for (const FunctionModule& module : FunctionModules())
        listed.emplace_back(module.prefix, module.functions);
    for (const auto& [prefix, functions] : listed)
        for (const FunctionSignature& function : functions) {
            std::string call = prefix.empty() ? "" : std::string(prefix) + ":";
            call += std::string(function.name) + "(";
            // Passes the context node for each required argument: with a prefix p, a name f and a
            // minimum of two, the call becomes "p:f(., .", closed below.
            for (int argument = 0; argument < function.minimum; ++argument)
                call += argument == 0 ? "." : ", .";
            // Other failures are accepted, since the context node need not be an argument the
            // function can use. Only an unknown function counts against the catalogue.
            const std::string cell = Cell(call + ")");
            EXPECT_EQ(cell.find("Unregistered function"), std::string::npos) << call << "): " << cell;
        }
    // The opposite direction: a function that is implemented but missing from the catalogue is
    // found here.
    for (const auto& [prefix, name] : OwnFunctionNames())
        EXPECT_NE(FindFunction(prefix, name), nullptr) << prefix << ":" << name;
}

} // namespace
} // namespace quintarel::xml
