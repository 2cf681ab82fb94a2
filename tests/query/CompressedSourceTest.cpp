/*
 * Runs queries over gzip, xz, bzip2, zstd and plain files and compares the rows and the reasons
 * for skipped sources. The files are written once, then the same query runs in tree and in
 * streaming mode, so a difference between the two fails under the name of its mode. The second
 * test also sets one thread against two, on a source of many separate streams.
 */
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
    // cut.gz loses six of the eight bytes of gzip's trailer, so its compressed data is whole and
    // still the file must be refused. d.xml.bz2 is two streams split after 20 bytes, just behind
    // the A of the first Name, so a reader that stopped at the first stream would end inside a
    // tag.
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
        // Five readable files with two items each give rows 1 to 10; the cut file, third in the
        // list, adds no row and uses up no number.
        test::Rows expected;
        for (int row = 1; row <= 10; row += 2)
            expected.insert(expected.end(), {{std::to_string(row), "A"}, {std::to_string(row + 1), "\xc3\xa9"}});
        EXPECT_EQ(test::RowsOf(table), expected);
        ASSERT_EQ(report.skipped.size(), 1u);
        EXPECT_EQ(report.skipped[0].path, query.files[2].path);
        EXPECT_EQ(report.skipped[0].reason, "cannot be read: damaged gzip data (it ends early)");
    }
}

// A bzip2 source of many streams, decompressed on several threads, gives the rows and the reason
// for a damaged stream that one thread gives.
TEST(CompressedSourceTest, ManyBzip2StreamsOnSeveralThreadsGiveTheRowsOfOne) {
    // Numbers that compress little, so that the streams make several of the reader's jobs.
    std::string xml = "<Items>";
    // The fixed start value gives the same numbers in every run. Unsigned multiplication wraps
    // modulo 2^64, and state >> 44 leaves 20 bits, so names stay below 1048576.
    std::uint64_t state = 1;
    for (int item = 0; item < 80000; ++item) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        xml += "<Item Name='" + std::to_string(state >> 44) + "'>" + std::to_string((state >> 12) % 1000000000) +
               "</Item>";
    }
    xml += "</Items>";
    std::string streams;
    // The slices go by length alone, so elements may run from one stream into the next, and substr
    // shortens the last slice.
    for (std::size_t at = 0; at < xml.size(); at += 20000)
        streams += test::Bzip2ed(std::string_view(xml).substr(at, 20000));
    std::string damaged = streams;
    // XOR with a value other than zero is sure to change the byte. At three quarters of the way
    // in, the streams before it stay intact.
    damaged[damaged.size() * 3 / 4] = static_cast<char>(damaged[damaged.size() * 3 / 4] ^ 0x55);
    test::TempDir folder;
    Query query;
    query.rowExpression = "//Item";
    query.columns = {{"N", "@Name"}, {"V", "."}};
    query.files = {{folder.write("a.xml.bz2", streams).string(), true}, {folder.write("b.xml.bz2", damaged), true}};
    for (auto streaming : {RunOptions::Streaming::Never, RunOptions::Streaming::Always}) {
        SCOPED_TRACE(streaming == RunOptions::Streaming::Never ? "tree" : "streaming");
        ResultTable oneThread;
        ResultTable twoThreads;
        const RunReport one = RunQuery(query, oneThread, nullptr, RunOptions(1, streaming));
        const RunReport two = RunQuery(query, twoThreads, nullptr, RunOptions(2, streaming));
        // The intact file alone accounts for 80000 rows, so the damaged one leaves none behind,
        // although its earlier streams can be decompressed.
        ASSERT_EQ(oneThread.rowCount(), 80000u);
        EXPECT_TRUE(test::RowsOf(twoThreads) == test::RowsOf(oneThread));
        ASSERT_EQ(two.skipped.size(), 1u);
        ASSERT_EQ(one.skipped.size(), 1u);
        EXPECT_EQ(two.skipped[0].reason, one.skipped[0].reason);
    }
}

} // namespace
} // namespace quintarel
