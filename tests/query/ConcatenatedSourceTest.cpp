/*
 * Checks the reading of one source that holds several XML documents back to back, each with its
 * own declaration and DOCTYPE. The first test joins the rows and the skip reason of a case into
 * one string, so that the rows kept before a failure and the failure itself are compared together.
 * The second reads such a source without the option and expects no rows and a reason that names
 * the option.
 */
#include "query/QueryRun.h"
#include "query/RunHelpers.h"

#include "TestCompression.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

std::string Grant(const std::string& number, const std::string& extra = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE grant [<!ENTITY co '&#169;'>]>\n"
           "<grant><no>" +
           number + "</no>" + extra + "</grant>\n";
}

struct ConcatenatedCase {
    const char* label;
    std::string content;
    std::string expected; // the cells of each row, then the skip reason
};

// With documents back to back read as such, rows are numbered on across them and name the file;
// a document that fails keeps the rows before it and names where it lies.
TEST(ConcatenatedSourceTest, ReadsDocumentsBackToBack) {
    // At more than 100 bytes each, 3000 documents make a source of over 300000 bytes.
    std::string many;
    std::string manyExpected;
    for (int i = 1; i <= 3000; ++i) {
        many += Grant(std::to_string(i));
        manyExpected += std::to_string(i) + ";";
    }
    // The declarations inside the comment and the CDATA section must not count as the start of a
    // document, so this gives three rows and not five.
    const std::string three =
        Grant("1") + Grant("2", "<!-- <?xml version='1.0'?> -->") + Grant("3", "<![CDATA[ <?xml version='1.0'?> ]]>");
    const ConcatenatedCase cases[] = {
        {"three, a declaration in a comment and in CDATA", three, "1;2;3;"},
        {"a byte-order mark and white space around", "\xEF\xBB\xBF" + Grant("1") + "\n\n" + Grant("2") + "  \n",
         "1;2;"},
        {"one document", Grant("1"), "1;"},
        {"many, across reads", many, manyExpected},
        {"bzip2 streams, one per document", test::Bzip2ed(Grant("1")) + test::Bzip2ed(Grant("2")), "1;2;"},
        {"the second not well-formed", Grant("1") + Grant("2", "<x>") + Grant("3"),
         "1;document 2 (line 4): not well-formed (line 6, column 29): "
         "Opening and ending tag mismatch: x line 3 and grant"},
        {"an entity not declared in the third", Grant("1") + Grant("2") + Grant("3", "&nope;"),
         "1;2;document 3 (line 7): not well-formed (line 9, column 24): Entity 'nope' not defined"},
    };
    test::TempDir folder;
    for (const ConcatenatedCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = folder.write("grants.xml", c.content).string();
        Query query;
        query.rowExpression = "/grant";
        query.columns = {{"No", "no"}, {"Uri", "document-uri(/)"}};
        query.files = {{path, true}};
        RunOptions options(1, RunOptions::Streaming::Always);
        options.concatenated = true;
        ResultTable table;
        const RunReport report = RunQuery(query, table, nullptr, options);
        ASSERT_FALSE(report.error);
        std::string outcome;
        std::size_t number = 0;
        for (const auto& row : test::RowsOf(table)) {
            // Cell 0 is the row number, which runs on across documents; cells 1 and 2 are the
            // query's columns, and document-uri(/) gives the path of the file for each document in
            // it.
            EXPECT_EQ(row.at(0), std::to_string(++number));
            EXPECT_EQ(row.at(2), path);
            outcome += row.at(1) + ";";
        }
        for (const SkippedSource& skipped : report.skipped)
            outcome += skipped.reason;
        // The case of 3000 documents gives 18 + 270 + 3600 + 10005 = 13893 characters, so the
        // start is compared as text and the whole by its length, which keeps the output of a
        // failure short.
        EXPECT_EQ(outcome.substr(0, 300), c.expected.substr(0, 300));
        EXPECT_EQ(outcome.size(), c.expected.size());
    }
}

// Without the option such a source is skipped as before, and the reason says what reads it.
TEST(ConcatenatedSourceTest, WithoutTheOptionTheReasonNamesIt) {
    test::TempDir folder;
    const auto outcome = test::RunOver({Grant("1") + Grant("2")}, "/grant", {{"No", "no"}});
    ASSERT_EQ(outcome.report.skipped.size(), 1u);
    // Here the whole source counts as one document that is not well-formed, so even the row of the
    // first grant is absent, unlike in the cases above.
    EXPECT_TRUE(outcome.rows.empty());
    EXPECT_EQ(outcome.report.skipped[0].reason,
              "not well-formed (line 4, column 6): XML declaration allowed only at the start of the document (the "
              "command line's --concatenated reads documents back to back)");
}

} // namespace
} // namespace quintarel
