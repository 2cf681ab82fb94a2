#include "query/QueryRun.h"
#include "query/RunHelpers.h"

#include "TestCompression.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

// Compressed sources read as the XML they hold, on the tree path and the streaming path alike, and
// damaged ones are skipped with the reason.
TEST(CompressedSourceTest, ReadsGzipAndXzOnBothPaths) {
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
         })
        query.files.push_back({folder.write(name, bytes).string(), true});

    for (auto streaming : {RunOptions::Streaming::Never, RunOptions::Streaming::Always}) {
        SCOPED_TRACE(streaming == RunOptions::Streaming::Never ? "tree" : "streaming");
        ResultTable table;
        const RunReport report = RunQuery(query, table, nullptr, RunOptions(1, streaming));
        ASSERT_FALSE(report.error);
        EXPECT_EQ(
            test::RowsOf(table),
            (test::Rows{{"1", "A"}, {"2", "\xc3\xa9"}, {"3", "A"}, {"4", "\xc3\xa9"}, {"5", "A"}, {"6", "\xc3\xa9"}}));
        ASSERT_EQ(report.skipped.size(), 1u);
        EXPECT_EQ(report.skipped[0].path, query.files[2].path);
        EXPECT_EQ(report.skipped[0].reason, "cannot be read: damaged gzip data (it ends early)");
    }
}

} // namespace
} // namespace quintarel
