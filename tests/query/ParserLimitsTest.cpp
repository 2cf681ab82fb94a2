/*
 * Checks that documents past the parser's limits are refused with a reason, and which of them the
 * huge option lets through. Two helpers build entity bombs; the other documents each exceed one
 * limit on size, depth or name length. Every document runs four times, with and without huge and
 * as a tree or a stream, and its one cell or its skip reason is compared by its opening
 * characters.
 */
#include "query/QueryRun.h"
#include "query/RunHelpers.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

// Exponential growth through nesting: each of the nine levels refers ten times to the one below,
// so &l9; stands for 10^9 copies of 'lol' in a document of well under a thousand characters.
std::string BillionLaughs() {
    std::string dtd = "<!ENTITY l0 'lol'>";
    for (int level = 1; level <= 9; ++level) {
        dtd += "<!ENTITY l" + std::to_string(level) + " '";
        for (int i = 0; i < 10; ++i)
            dtd += "&l" + std::to_string(level - 1) + ";";
        dtd += "'>";
    }
    return "<!DOCTYPE a [" + dtd + "]><a>&l9;</a>";
}

// Growth without nesting: 2000 references to one entity of 50000 characters make 100,000,000
// characters out of some 56,000. No entity refers to another, so only a bound on the total can
// catch it.
std::string QuadraticBlowUp() {
    std::string references;
    for (int i = 0; i < 2000; ++i)
        references += "&x;";
    return "<!DOCTYPE a [<!ENTITY x '" + std::string(50000, 'x') + "'>]><a>" + references + "</a>";
}

// One oversized document and the start of its outcome under each setting.
struct LimitCase {
    const char* label;
    std::string document;
    std::string withoutHuge; // the one cell, or the start of the skip reason
    std::string withHuge;
};

// Past the parser's default limits a source is skipped with the limit and how to lift it; --huge
// lifts the size and depth limits, streamed or not, while entity bombs stay refused.
TEST(ParserLimitsTest, HugeLiftsSizeLimitsButNotEntityBounds) {
    const std::string lifted = " (the command line's --huge lifts the limit)";
    const std::string bomb = "exceeds the parser's safety limits: ";
    // The 0 expected with huge is no failure: in those cases a has no text child, so
    // string-length(text()) measures an empty string, and getting a cell at all shows the source
    // was read. For the bombs the limit is named only with huge; without it just the common
    // opening of the reason is checked.
    const LimitCase cases[] = {
        {"an 11 MB text node", "<a>" + std::string(11'000'000, 'Q') + "</a>",
         bomb + "a text node longer than 10000000 bytes" + lifted, "11000000"},
        {"an 11 MB CDATA section", "<a><![CDATA[" + std::string(11'000'000, 'Q') + "]]></a>",
         bomb + "a CDATA section longer than 10000000 bytes" + lifted, "11000000"},
        {"an 11 MB attribute", "<a v='" + std::string(11'000'000, 'Q') + "'/>",
         bomb + "an attribute value longer than 10000000 bytes" + lifted, "0"},
        {"300 levels deep", test::NestedElements(300), bomb + "nested deeper than 256 levels" + lifted, "0"},
        {"a long name", "<a><" + std::string(60000, 'n') + "/></a>",
         bomb + "a name longer than 50000 characters" + lifted, "0"},
        {"a billion laughs", BillionLaughs(), bomb, bomb + "entities expand to more than ten times"},
        {"a quadratic blow-up", QuadraticBlowUp(), bomb, bomb + "entities expand to more than ten times"},
    };
    test::TempDir folder;
    for (const LimitCase& c : cases) {
        Query query;
        query.rowExpression = "/a";
        query.columns = {{"Length", "string-length(text())"}};
        // Written once per case; the four runs below read the same file.
        query.files = {{folder.write("limit.xml", c.document).string(), true}};
        for (bool huge : {false, true})
            for (auto streaming : {RunOptions::Streaming::Never, RunOptions::Streaming::Always}) {
                SCOPED_TRACE(std::string(c.label) + (huge ? ", --huge" : "") +
                             (streaming == RunOptions::Streaming::Always ? ", streaming" : ""));
                RunOptions options(1, streaming);
                options.read.huge = huge;
                ResultTable table;
                const RunReport report = RunQuery(query, table, nullptr, options);
                ASSERT_FALSE(report.error);
                // A source that was not skipped must have given a row; at() throws if there is
                // none, which fails the test.
                const std::string outcome =
                    report.skipped.empty() ? test::RowsOf(table).at(0).at(1) : report.skipped[0].reason;
                const std::string& expected = huge ? c.withHuge : c.withoutHuge;
                // Compares only as many characters as expected has, and cuts the failure message
                // to 200.
                EXPECT_EQ(outcome.substr(0, expected.size()), expected) << outcome.substr(0, 200);
            }
    }
}

} // namespace
} // namespace quintarel
