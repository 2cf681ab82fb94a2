#include "query/QueryRun.h"
#include "query/RunHelpers.h"

#include "TestCompression.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

// Compressed sources read as the XML they hold, on the tree path and the streaming path alike, and
// damaged ones are skipped with the reason.
TEST(CompressedSourceTest, ReadsEveryCompressionOnBothPaths) {
    const std::string xml = "<Items><Item Name='A'/><Item Name='\xc3\xa9'/></Items>";
    const std::string gzip = test::Gzipped(xml);
    test::TempDir folder;
    Query query;
    query.rowExpression = "//Item";
    query.columns = {{"N", "@Name"}};
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"a.xml.gz", gzip},
             {"b.xz", test::Xzed(xml)},
             {"cut.gz", gzip.substr(0, gzip.size() - 6)},
             {"c.xml", xml},
             {"d.xml.bz2", test::Bzip2ed(xml.substr(0, 20)) + test::Bzip2ed(xml.substr(20))},
             {"e.zst", test::Zstded(xml)},
         })
        query.files.push_back({folder.write(name, bytes).string(), true});

    for (auto streaming : {RunOptions::Streaming::Never, RunOptions::Streaming::Always}) {
        SCOPED_TRACE(streaming == RunOptions::Streaming::Never ? "tree" : "streaming");
        ResultTable table;
        const RunReport report = RunQuery(query, table, nullptr, RunOptions(1, streaming));
        ASSERT_FALSE(report.error);
        test::Rows expected;
        for (int row = 1; row <= 10; row += 2)
            expected.insert(expected.end(), {{std::to_string(row), "A"}, {std::to_string(row + 1), "\xc3\xa9"}});
        EXPECT_EQ(test::RowsOf(table), expected);
        ASSERT_EQ(report.skipped.size(), 1u);
        EXPECT_EQ(report.skipped[0].path, query.files[2].path);
        EXPECT_EQ(report.skipped[0].reason, "cannot be read: damaged gzip data (it ends early)");
    }
}

} // namespace
} // namespace quintarel
