/*
 * Compiles each row expression together with one column and checks whether PlanStreaming returns a
 * plan for the pair or nothing. No document is read and no rows are produced, so the verdict rests
 * on the compiled query alone. One table holds accepted and refused pairs and one loop runs them.
 * Both halves of a pair count: "//Item" is accepted with the column "name(..)" and refused with
 * "..".
 */
#include "query/QueryRun.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

struct ChoiceCase {
    const char* rows;
    const char* column;
    // True when a plan is expected. False still requires the query to compile, since the loop
    // asserts that before it asks for a plan.
    bool streams;
};

// Whether a query may be read without building its sources' trees: the reader's rows must be the
// tree's, so a query that might see past its row and its ancestors' tags, or at its place, keeps the tree.
TEST(StreamingChoiceTest, OnlyQueriesJudgedOnTheRowAloneStream) {
    // In XPath a predicate with a numeric value is a test on position, so [@n - 1] and [* * *], a
    // product of child elements, are refused, while [not(@n - 1)], a boolean, is accepted.
    // Operator words are also legal element names: [or or or] joins two child tests and is
    // accepted, whereas [div div div] is a quotient and refused. Among the columns, "name(..)"
    // needs only the parent's tag, while "string(..)" needs its text, which may go on after the
    // row.
    const ChoiceCase cases[] = {
        {"//Item", "@Name", true},
        {"/Catalog/Items/Item", "Count", true},
        {"//Item[Count > 500]", "Count", true},
        {"//Item[Count > 500][position() > 1]", "Count", false},
        {"/Каталог/Товар | /Каталог/商品", "@n", true},
        {"//Item[@Type='a']", ".", true},
        {"//Item[not(@Type)]", ".", true},
        {"//Item[contains(., ']')]", ".", true},
        {"//Item['a]b'][\"it's\"]", ".", true},
        {"//Item[or or or]", ".", true},
        {"//Item[and]", ".", true},
        {"//Item[text()]", ".", true},
        {"//Item[child::x]", ".", true},
        {"//Item[x[position() = 1]]", ".", true},
        {"//Item[.//Tag]", ".", true},
        {"//Item[2]", ".", true},
        {"//Item[1.5]", ".", false},
        {"//Item[last()]", ".", true},
        {"//Item[@a][position() <= 2][x]", ".", true},
        {"(//Item)[1]", ".", true},
        {"//Item[last() > 1]", ".", false},
        {"//Item[position() != 2]", ".", false},
        {"//Item[not(position() = 1)]", ".", false},
        {"//Item[position() mod 2]", ".", false},
        {"//Item[2][last()]", ".", false},
        {"//Item[1]", "..", false},
        {"//a | //Item[@a]", ".", false},
        {"//Item[number(@n)]", ".", false},
        {"//Item[number(@n = 1)]", ".", false},
        {"//Item[not(@n - 1)]", ".", true},
        {"//Item[count(x)]", ".", false},
        {"//Item[@n - 1]", ".", false},
        {"//Item[* * *]", ".", false},
        {"//Item[div div div]", ".", false},
        {"//Item[../x]", ".", false},
        {"//Item[ancestor::x]", ".", false},
        {"//Item[/r]", ".", false},
        {"//Item[document-uri() != '']", ".", false},
        {"//Item[(@a)]", ".", false},
        {"//Item[@a]/x", ".", false},
        {"//Item[@a] [@b]", ".", false},
        {"//s[@k]/Item", ".", false},
        {"(//Item)", ".", false},
        {"//*", ".", false},
        {"/r/a.b//c-d", ".", true},
        {"//Item/@a", ".", false},
        {"//Item/text()", ".", false},
        {"//Item/..", ".", false},
        {"Item", ".", false},
        {"//Item[../@Type = 'a']", "@n", true},
        {"//Item[name(..) = 'Items'][not(ancestor::Old)]", "@n", true},
        {"//Item[count(ancestor::*)]", ".", false},
        {"//Item[../x]", "@n", false},
        {"//Item", "name(..)", true},
        {"//Item", "local-name(..)", true},
        {"//Item", "../@id", true},
        {"//Item", "../@*", true},
        {"//Item", "ancestor::Order/@No", true},
        {"//Item", "count(ancestor::*)", true},
        {"//Item", "name(parent::*)", true},
        {"//Item", "ancestor::*[1]/@No", true},
        {"//Item", "lang('en')", true},
        {"//Item", "..", false},
        {"//Item", "string(..)", false},
        {"//Item", "../x", false},
        {"//Item", "ancestor::*[x]", false},
        {"//Item", "../text()", false},
        {"//Item", "ancestor::*[1]/following-sibling::x", false},
        {"//Item", "preceding::x", false},
        {"//Item", "//x", false},
        {"//Item", "following::x", false},
        {"//Item", "id('a')", false},
        {"//Item", "count(/r)", false},
        {"//Item", "x div 2", true},
        {"//Item", "str:padding(2)", false},
    };
    for (const ChoiceCase& c : cases) {
        Query query;
        query.rowExpression = c.rows;
        query.columns = {{"Col", c.column}};
        auto compiled = CompileQuery(query);
        // An expression that does not compile ends the whole test, because the next line
        // dereferences the result. A wrong verdict is only recorded, and the loop goes on to the
        // next pair.
        ASSERT_TRUE(compiled) << c.rows << " " << c.column << ": " << compiled.error().describe();
        EXPECT_EQ(PlanStreaming(*compiled).has_value(), c.streams) << c.rows << " with column " << c.column;
    }
}

} // namespace
} // namespace quintarel
