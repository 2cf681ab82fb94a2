/*
 * Checks the estimate that decides whether a source's tree fits in memory, first through
 * TreeWouldNotFit itself, then through whole runs of RunQuery and through SelectRows. Each test
 * passes in the amount of memory available, so the outcome does not hang on the machine. The later
 * tests derive that limit from the document's size and kTreeBytesPerSourceByte, which lets tiny
 * documents reach both outcomes.
 */
#include "query/TreeMemory.h"

#include "TestCompression.h"
#include "query/FirstSourceRows.h"
#include "query/QueryRun.h"
#include "query/RunHelpers.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

TEST(TreeMemoryTest, NamesWhatTheTreeNeedsAndWhatIsAvailable) {
    struct Case {
        std::uint64_t bytes;
        bool compressed;
        std::optional<std::uint64_t> available;
        const char* expected; // nullptr: it fits
    };
    // At 18 times the size, 525'000'000 bytes need 9'450'000'000: exactly that much fits and one
    // byte less does not, though both amounts then print as 9.4 GB. A compressed source counts 360
    // times, so 50'000'000 bytes need 18'000'000'000, while the same size uncompressed needs
    // 900'000'000 and fits.
    const Case cases[] = {
        {525'000'000, false, 6'100'000'000,
         "needs about 9.4 GB of memory to read whole (18 times its size); 6.1 GB available"},
        {525'000'000, false, 9'450'000'000, nullptr}, // just fits
        {525'000'000, false, 9'449'999'999,
         "needs about 9.4 GB of memory to read whole (18 times its size); 9.4 GB available"},
        {50'000'000, true, 6'100'000'000,
         "needs about 18.0 GB of memory to read whole (360 times its compressed size); 6.1 GB available"},
        {50'000'000, false, 6'100'000'000, nullptr},
        {525'000'000'000, false, std::nullopt, nullptr}, // unknown: taken to fit
    };
    for (const Case& c : cases) {
        const auto reason = TreeWouldNotFit(c.bytes, c.compressed, c.available);
        // "fits" stands in for an empty result on both sides, so a mismatch prints the reason's
        // text.
        EXPECT_EQ(reason.value_or("fits"), c.expected != nullptr ? c.expected : "fits") << c.bytes << " bytes";
    }
}

// A source whose tree would not fit is skipped, wherever a tree is built: the tree path, the fall-back
// from the stream to the tree, each of documents back to back. A streamed one builds no tree.
TEST(TreeMemoryTest, SkipsOnlySourcesReadWholeThatWouldNotFit) {
    // The second row's pattern is no regular expression: a stream that filters on it falls back to the tree.
    const std::string document = "<r><i n='a' p='a'/><i n='b' p='('/></r>";
    const std::uint64_t treeBytes = document.size() * kTreeBytesPerSourceByte;
    struct Case {
        const char* label;
        const char* rows;
        bool concatenated;
        bool huge;
        bool gzipped;
        std::uint64_t available;
        const char* skippedFor; // the reason's start; nullptr: read
    };
    // The document is 39 bytes, so at 18 times its size the limit is 702 bytes, which prints as
    // 0.0 GB. Gzipped, it is refused at that same limit: a gzip header and trailer alone take 18
    // bytes, and 360 times that is already 6480.
    const Case cases[] = {
        {"a tree that fits", "//i[position() > 1]", false, false, false, treeBytes, nullptr},
        {"a tree that does not", "//i[position() > 1]", false, false, false, treeBytes - 1,
         "needs about 0.0 GB of memory"},
        {"nor with huge", "//i", false, true, false, treeBytes - 1, "needs about 0.0 GB of memory"},
        {"a stream", "//i", false, false, false, 0, nullptr},
        {"the fall-back to the tree", "//i[matches(@n, @p)]", false, false, false, treeBytes - 1, "needs about 0.0 GB"},
        {"a compressed source, taken as 20 times its size", "//i[position() > 1]", false, false, true, treeBytes,
         "needs about 0.0 GB of memory"},
        {"a document back to back that fits", "//i[position() > 1]", true, false, false, treeBytes, nullptr},
        {"one that does not", "//i[position() > 1]", true, false, false, treeBytes - 1,
         "document 1 (line 1): needs about"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::TempDir folder;
        Query query;
        query.rowExpression = c.rows;
        query.columns = {{"n", "@n"}};
        query.files = {{folder.write("s.xml", c.gzipped ? test::Gzipped(document) : document).string(), true}};
        RunOptions options(1, RunOptions::Streaming::Always);
        options.read.huge = c.huge;
        options.concatenated = c.concatenated;
        options.memoryAvailable = c.available;
        ResultTable table;
        const RunReport report = RunQuery(query, table, nullptr, options);
        if (c.skippedFor == nullptr) {
            // The streamed message is evaluated only when the expectation fails, and then the list
            // has a first element.
            EXPECT_TRUE(report.skipped.empty()) << report.skipped[0].reason;
            EXPECT_GT(table.rowCount(), 0u);
        } else {
            EXPECT_EQ(report.skipped.size(), 1u);
            // The expectation above does not stop the test, so an empty list has to be left here
            // before its first element is read. The remaining cases still run.
            if (report.skipped.empty())
                continue;
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test.
            EXPECT_EQ(report.skipped[0].reason.rfind(c.skippedFor, 0), 0u) << report.skipped[0].reason;
            EXPECT_NE(report.skipped[0].reason.find(" available"), std::string::npos) << report.skipped[0].reason;
        }
    }
}

// The first source's rows, for column suggestions and the row count, are weighed the same way.
TEST(TreeMemoryTest, FirstSourceRowsAreRefusedWhenTheTreeWouldNotFit) {
    test::TempDir folder;
    const std::string document = "<r><i/><i/></r>";
    // 15 bytes at 18 times the size make 270, so the rows are read with 270 bytes available and
    // refused with 269.
    const std::uint64_t treeBytes = document.size() * kTreeBytesPerSourceByte;
    Query query;
    query.rowExpression = "//i";
    const FirstSource source{folder.write("s.xml", document).string()};
    const auto fits = SelectRows(query, source, {}, treeBytes);
    ASSERT_TRUE(fits) << fits.error().message;
    EXPECT_EQ(fits->rows.size(), 2u);
    const auto refused = SelectRows(query, source, {}, treeBytes - 1);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, Error::Kind::Memory);
    EXPECT_NE(refused.error().message.find("needs about"), std::string::npos) << refused.error().message;
}

} // namespace
} // namespace quintarel
