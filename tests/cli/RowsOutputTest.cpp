#include "cli/RowsOutput.h"
#include "SameBytes.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quintarel::cli {
namespace {

using test::TempDir;

// `count` rows whose cells need every format's escaping, then `tail`.
std::string Document(int count, const std::string& tail = "</r>") {
    std::string text = "<r>";
    for (int k = 0; k < count; ++k)
        text += "<i n='" + std::to_string(k) + "'>a,\"b\"&#9;c&#10;&lt;" + std::to_string(k % 7) + "</i>";
    return text + tail;
}

Query LongQuery(const TempDir& folder) {
    Query query;
    query.rowExpression = "//i";
    query.columns = {{"N", "@n"}, {"Text, \"quoted\"", ""}};
    query.files = {{folder.write("long.xml", Document(6000)).string(), true},
                   {folder.write("broken.xml", Document(5000, "<broken>")).string(), true},
                   {folder.write("short.xml", Document(100)).string(), true}};
    return query;
}

WriteOptions Layout(bool header, bool rowNumbers, bool byteOrderMark) {
    WriteOptions layout;
    layout.gridColumns = {1, 2};
    layout.header = header;
    layout.rowNumbers = rowNumbers;
    layout.byteOrderMark = byteOrderMark;
    return layout;
}

// What the rows give when they are written as they come: the bytes of the whole table written at
// once, however the run is spread over threads and however little a source may keep in memory.
TEST(RowsOutputTest, WritesTheBytesOfTheWholeTable) {
    TempDir folder;
    Query query = LongQuery(folder);
    Query noRows = query;
    noRows.rowExpression = "//none";
    for (const Query* run : {&query, &noRows}) {
        ResultTable table;
        ASSERT_FALSE(RunQuery(*run, table).error);
        for (TableFormat format :
             {TableFormat::Text, TableFormat::Tsv, TableFormat::Csv, TableFormat::Xml, TableFormat::JsonLines}) {
            for (const WriteOptions& layout :
                 {Layout(false, false, false), Layout(true, true, format == TableFormat::Csv)}) {
                std::ostringstream whole;
                WriteTable(table, format, layout, whole);
                for (std::size_t pendingInMemory : {RowsOutput::kPendingInMemory, std::size_t{1}}) {
                    for (unsigned threads : {1u, 2u}) {
                        SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(format) << ", header "
                                                        << layout.header << ", kept in memory " << pendingInMemory
                                                        << ", threads " << threads << ", rows " << table.rowCount());
                        std::ostringstream out;
                        RunControl control;
                        RowsOutput rows(out, format, layout, {"N", "Text, \"quoted\""}, control, pendingInMemory);
                        const RunReport report =
                            RunQuery(*run, rows, &control, RunOptions{threads, RunOptions::Streaming::Always});
                        ASSERT_EQ(report.skipped.size(), 1u);
                        rows.finish();
                        EXPECT_FALSE(rows.failure());
                        EXPECT_TRUE(test::SameBytes(out.str(), whole.str()));
                    }
                }
            }
        }
    }
}

// A source's rows are on the output once it is read, before the next is merged; nothing at all is
// written while no source is complete.
TEST(RowsOutputTest, RowsReachTheOutputAsTheirSourcesEnd) {
    TempDir folder;
    Query query = LongQuery(folder);
    std::ostringstream out;
    RunControl control;
    RowsOutput rows(out, TableFormat::Tsv, Layout(true, false, false), {"N", "T"}, control);
    std::vector<std::size_t> linesAtMerge;
    RunOptions options{2, RunOptions::Streaming::Always};
    options.faultHook = [&](RunStage stage, std::size_t) {
        if (stage == RunStage::Merge) {
            const std::string written = out.str();
            linesAtMerge.push_back(static_cast<std::size_t>(std::count(written.begin(), written.end(), '\n')));
        }
    };
    RunQuery(query, rows, &control, options);
    // The header comes with the first rows; the broken source adds none.
    const std::vector<std::size_t> expected = {0, 6001, 6001};
    EXPECT_EQ(linesAtMerge, expected);
}

// An output that refuses bytes stops the run rather than reading on for nothing.
TEST(RowsOutputTest, AFailedOutputCancelsTheRun) {
    TempDir folder;
    Query query = LongQuery(folder);
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    RunControl control;
    RowsOutput rows(out, TableFormat::Tsv, Layout(false, false, false), {"N", "T"}, control);
    const RunReport report = RunQuery(query, rows, &control, RunOptions{1, RunOptions::Streaming::Always});
    EXPECT_TRUE(rows.failure());
    EXPECT_TRUE(control.cancelRequested());
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(control.sourcesDone.load(), 1u); // the first source found the output closed
}

} // namespace
} // namespace quintarel::cli
