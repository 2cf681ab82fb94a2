/*
 * Checks how a failed run's error is classified and worded, by two routes. One test runs whole
 * queries over a small file and takes the error from the run's report; the other builds errors
 * directly from exceptions and from an XPathError. Both compare the kind, the role and the text of
 * describeWithRole(), so rewording a message means changing the expected strings here.
 */
#include "query/RunError.h"
#include "TestFiles.h"
#include "query/QueryRun.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace quintarel {
namespace {

TEST(RunErrorTest, NamesTheRejectedExpressionByItsRole) {
    test::TempDir folder;
    const std::string source = folder.write("a.xml", "<r><b>1</b><b>2</b></r>").string();
    struct Case {
        const char* rows;
        std::vector<QueryColumn> columns;
        // Columns count from 0, so "Price", second in its list, is expected as 1.
        std::optional<std::size_t> column; // the role: none for the row expression
        const char* told;
    } cases[] = {
        {"\r\n //b[", {{"Value", "."}}, std::nullopt, "Row expression: Invalid expression at character "},
        {"//b", {{"Value", "."}, {"Price", "count("}}, 1, "Column \"Price\": "},
        {"//b", {{"Value", "."}, {"Later", "nosuch()"}}, 1, "Column \"Later\": "}, // rejected only while evaluating
        {"//b[", {{"Same", "//b["}}, std::nullopt, "Row expression: "},            // the row expression goes first
        {"//b", {{"First", "x("}, {"Second", "x("}}, 0, "Column \"First\": "},
        {"//b", {{"Plain", ""}, {"Prefixed", "p:c"}}, 1, "Column \"Prefixed\": Undefined namespace prefix"},
        {"//p:b", {{"Plain", ""}}, std::nullopt, "Row expression: Undefined namespace prefix"},
    };
    for (const Case& c : cases) {
        Query query;
        query.rowExpression = c.rows;
        query.columns = c.columns;
        query.files = {{source, true}};
        ResultTable table;
        const RunReport report = RunQuery(query, table);
        // Ends the test here when there is no error, since the next line dereferences the
        // optional.
        ASSERT_TRUE(report.error) << c.rows;
        const RunError& error = *report.error;
        EXPECT_EQ(error.kind, RunError::Kind::ExpressionFault) << c.told;
        ASSERT_TRUE(error.role) << c.told;
        // Compares two optionals: a fault in the row expression must leave the column empty, not
        // merely differ from some index.
        EXPECT_EQ(error.role->column, c.column) << c.told;
        const std::string told = error.describeWithRole();
        EXPECT_TRUE(told.starts_with(c.told)) << told;
        EXPECT_TRUE(told.ends_with(error.describe())) << told; // the message and position stay
    }
}

// A failure of the run itself names no expression and tells only its words.
TEST(RunErrorTest, AFailureOfTheRunHasItsOwnKind) {
    const struct {
        // Holding exception_ptr lets one table carry exceptions of different types.
        std::exception_ptr thrown;
        RunError::Kind kind;
        const char* told;
    } cases[] = {
        {std::make_exception_ptr(std::bad_alloc()), RunError::Kind::OutOfMemory, "Not enough memory."},
        {std::make_exception_ptr(std::length_error("Too long")), RunError::Kind::TooLarge, "Too long."},
        {std::make_exception_ptr(std::runtime_error("Odd")), RunError::Kind::Internal, "Odd."},
    };
    for (const auto& c : cases) {
        const RunError error = RunError::FromException(c.thrown);
        EXPECT_EQ(error.kind, c.kind) << c.told;
        EXPECT_FALSE(error.role) << c.told;
        // The whole text is compared: "Too long" as thrown must come out as "Too long." with its
        // full stop.
        EXPECT_EQ(error.describeWithRole(), c.told);
    }
    // Without a position, the text must name the expression but no character.
    const XPathError outOfMemory{"Out of memory", std::nullopt, "//b", Error::Kind::Memory};
    // The index 2 does not show in the text, which names the column by its title.
    const RunError inColumn = RunError::InExpression(outOfMemory, ExpressionRole::Column(2, "Price"));
    EXPECT_EQ(inColumn.kind, RunError::Kind::OutOfMemory); // not the expression's fault
    EXPECT_EQ(inColumn.describeWithRole(), "Column \"Price\": Out of memory in the expression \"//b\".");
}

} // namespace
} // namespace quintarel
