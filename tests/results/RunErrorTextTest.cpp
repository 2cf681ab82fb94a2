/*
 * Runs queries with broken row or column expressions through RunQuery and checks the text that
 * DescribeRunError makes of the error: a prefix naming the expression, then the error's own
 * description. The source file is a real one with two b elements, so that an expression which
 * compiles but cannot be evaluated has rows to fail on.
 */
#include "results/RunErrorText.h"
#include "TestFiles.h"
#include "query/QueryRun.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

TEST(RunErrorTextTest, NamesTheRejectedExpressionBeforeTheLibrarysWords) {
    test::TempDir folder;
    const std::string source = folder.write("a.xml", "<r><b>1</b><b>2</b></r>").string();
    struct Case {
        const char* rows;
        std::vector<QueryColumn> columns;
        const char* told;
    } cases[] = {
        {"\r\n //b[", {{"Value", "."}}, "Row expression: Invalid expression at character "},
        {"//b", {{"Value", "."}, {"Price", "count("}}, "Column \"Price\": "},
        {"//b", {{"Value", "."}, {"Later", "nosuch()"}}, "Column \"Later\": "}, // rejected only while evaluating
        {"//b[", {{"Same", "//b["}}, "Row expression: "},                       // the row expression goes first
        {"//b", {{"First", "x("}, {"Second", "x("}}, "Column \"First\": "},
    };
    for (const Case& c : cases) {
        Query query;
        query.rowExpression = c.rows;
        query.columns = c.columns;
        query.files = {{source, true}};
        ResultTable table;
        const RunReport report = RunQuery(query, table);
        ASSERT_TRUE(report.error) << c.rows;
        const std::string told = DescribeRunError(*report.error, query);
        EXPECT_TRUE(told.starts_with(c.told)) << told;
        EXPECT_TRUE(told.ends_with(report.error->describe())) << told; // the message and position stay
    }
    // This failure belongs to no expression and has no position, so no "Row expression:" or
    // "Column" prefix may appear, and the message only gains its full stop.
    const XPathError runFailure{"Not enough memory for the result", std::nullopt, {}};
    EXPECT_EQ(DescribeRunError(runFailure, Query{}), "Not enough memory for the result.");
}

} // namespace
} // namespace quintarel
