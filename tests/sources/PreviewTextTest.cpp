/*
 * Writes small and large XML files to temporary folders and checks that their text comes back line
 * by line through an index built in chunks, and that compressed files are copied out up to a byte
 * limit. A PreviewText is opened first, BuildLineIndex then fills the index it holds, and lines()
 * reads by line number, optionally around a column. Expected lines and lexer states are worked out
 * in memory from the same strings that went into the file.
 */
#include "sources/PreviewText.h"
#include "TestCompression.h"
#include "TestFiles.h"
#include "sources/DecompressedCopy.h"

#include <gtest/gtest.h>

#include <stop_token>

namespace quintarel {
namespace {

std::vector<std::string> Texts(const std::vector<PreviewLine>& lines) {
    std::vector<std::string> texts;
    for (const PreviewLine& line : lines)
        texts.push_back(line.text);
    return texts;
}

// Opens the file and counts it to the end before returning, so callers can rely on a complete
// index. The chunk size is the caller's choice because breaks and marks must come out the same
// wherever a read ends. The empty braces stand for a stop token that never asks to stop.
std::shared_ptr<PreviewText> Indexed(const std::filesystem::path& file, std::size_t chunkBytes,
                                     xml::Decoding decoding = xml::Decoding::ByDeclaration) {
    auto text = PreviewText::Open(file, decoding);
    EXPECT_TRUE(text);
    EXPECT_TRUE(BuildLineIndex(file, (*text)->index(), {}, chunkBytes));
    EXPECT_TRUE((*text)->index().complete());
    return *text;
}

// Widens ASCII to UTF-16 by adding a zero byte to each character, before it for big endian and
// after it for little endian. The high byte is zero only for ASCII, so other letters have to be
// spelled out as bytes.
std::string Utf16(std::string_view ascii, bool bigEndian) {
    std::string bytes;
    for (char c : ascii) {
        bytes += bigEndian ? '\0' : c;
        bytes += bigEndian ? c : '\0';
    }
    return bytes;
}

TEST(PreviewTextTest, SplitsLinesAtEveryKindOfBreakInEveryEncoding) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A CR, an LF or a CR LF pair each ends one line, and a break at the very end leaves an empty
    // last line. In the fifth case the CR after <b/> ends that line, the CR LF ends an empty one
    // and the LF another, which gives five lines. Byte order marks are not part of the text, and
    // the text comes out as UTF-8: 0xC6 in windows-1251 and 16 04 in UTF-16LE both become D0 96.
    const Case cases[] = {
        {"", {""}},
        {"<a/>", {"<a/>"}},
        {"<a>\n<b/>\n</a>", {"<a>", "<b/>", "</a>"}},
        {"<a>\r\n<b/>\r\n</a>\r\n", {"<a>", "<b/>", "</a>", ""}},
        {"<a>\r<b/>\r\r\n\n</a>", {"<a>", "<b/>", "", "", "</a>"}},
        {"\xEF\xBB\xBF<a>\r\n\xD0\x96</a>", {"<a>", "\xD0\x96</a>"}},
        {"<?xml version='1.0' encoding='windows-1251'?>\r\n<a>\xC6</a>",
         {"<?xml version='1.0' encoding='windows-1251'?>", "<a>\xD0\x96</a>"}},
        {"\xFF\xFE" + Utf16("<a>\r\n<b/>\r</a>", false), {"<a>", "<b/>", "</a>"}},
        {Utf16("<?xml version='1.0'?>\n<a>\r\n", true), {"<?xml version='1.0'?>", "<a>", ""}},
        {Utf16("<?x?>\r\n", false) + "\x16\x04" + Utf16("\n", false), {"<?x?>", "\xD0\x96", ""}},
    };
    test::TempDir folder;
    for (const Case& c : cases) {
        const auto file = folder.write("t.xml", c.bytes);
        // Chunks of one code unit put every CR and its LF into different reads.
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
            const auto text = Indexed(file, chunk);
            EXPECT_EQ(text->index().lineCount(), c.lines.size()) << c.bytes << " in chunks of " << chunk;
            EXPECT_EQ(Texts(text->lines(0, 100)), c.lines) << c.bytes << " in chunks of " << chunk;
        }
    }
}

TEST(PreviewTextTest, ReadsAnyLineOfABigFileWithTheLexerStateAtItsStart) {
    // Lines of every length, with comments and quoted values running over several lines, so that
    // marks fall inside them.
    std::string bytes;
    std::vector<std::string> lines;
    for (int i = 0; lines.size() < 20000; ++i) {
        std::string line = "<i n='" + std::to_string(i) + "'>" + std::string(static_cast<std::size_t>(i % 97), 'x');
        if (i % 13 == 0)
            line += "<!-- a comment";
        if (i % 13 == 5)
            line += " that ends here --><j v=\"starts";
        if (i % 13 == 7)
            line += "ends\"/>";
        lines.push_back(line);
        bytes += line + (i % 3 == 0 ? "\r\n" : "\n");
    }
    // The last line written ends in a break, so one empty line follows it, 20001 in all.
    lines.emplace_back();
    test::TempDir folder;
    const auto file = folder.write("big.xml", bytes);

    // While the index is built the count grows chunk by chunk, and the lines counted can be read.
    auto growing = PreviewText::Open(file, xml::Decoding::ByDeclaration);
    ASSERT_TRUE(growing);
    std::vector<std::uint64_t> counts;
    // The callback runs during the build, so it sees the count grow. An ASSERT inside it leaves
    // only the callback, not the test.
    ASSERT_TRUE(BuildLineIndex(file, (*growing)->index(), {}, 4096, [&] {
        const LineIndex& index = (*growing)->index();
        counts.push_back(index.lineCount());
        EXPECT_TRUE(counts.size() == 1 || counts.back() >= counts[counts.size() - 2]);
        if (counts.size() % 50 == 0 && !index.complete()) {
            // The last line counted may still be partly unread, so the read starts five lines
            // before it and takes three, ending short of it.
            const std::uint64_t last = counts.back() - 1;
            const auto read = (*growing)->lines(last > 5 ? last - 5 : 0, 3);
            ASSERT_FALSE(read.empty());
            EXPECT_EQ(read.front().text, lines[last > 5 ? last - 5 : 0]);
        }
    }));
    ASSERT_GT(counts.size(), 100u);
    // Halfway through the callbacks the count must still be short of the total; an index that
    // published everything at once would fail here.
    EXPECT_LT(counts[counts.size() / 2], lines.size());
    EXPECT_EQ(counts.back(), lines.size());

    const auto text = Indexed(file, 4096);
    ASSERT_EQ(text->index().lineCount(), lines.size());

    // Entry i is the state at the start of line i, found by following all lines before it from
    // Content. PreviewText has to reach the same state without starting at the top of the file.
    std::vector<XmlLexState> states{XmlLexState::Content};
    for (const std::string& line : lines) {
        XmlLexState state = states.back();
        SkipXmlLine(line, state);
        states.push_back(state);
    }
    // Reading across every mark, and from lines between them.
    std::vector<std::uint64_t> starts;
    // Walks from mark to mark until there is no next one. For each it adds a start two lines
    // before, so that 40 lines run across the mark, and one just after it.
    for (std::optional<LineMark> mark = LineMark{}; mark; mark = text->index().marksAround(mark->line).second)
        starts.insert(starts.end(), {mark->line > 2 ? mark->line - 2 : 0, mark->line + 1});
    ASSERT_GT(starts.size(), 10u);
    for (std::uint64_t first = 500; first < lines.size(); first += 997)
        starts.push_back(first);
    for (const std::uint64_t first : starts) {
        const auto read = text->lines(first, 40);
        // A read that starts fewer than 40 lines before the end returns only what is left.
        ASSERT_EQ(read.size(), std::min<std::size_t>(40, lines.size() - first));
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].text, lines[first + i]) << "line " << first + i;
            EXPECT_EQ(read[i].state, states[first + i]) << "line " << first + i;
        }
    }
    EXPECT_TRUE(text->lines(lines.size(), 1).empty());
}

TEST(PreviewTextTest, AVeryLongLineIsReadOnlyAroundTheColumnsAskedFor) {
    std::string longLine = "<r a='";
    // The line grows from 6 characters in steps of 10 to 300006, and the closing two make it
    // 300008.
    while (longLine.size() < 300000)
        longLine += "0123456789";
    longLine += "'>";
    const std::string bytes = "<?xml version='1.0'?>\r\n" + longLine + "\r\n<after/>\n";
    test::TempDir folder;
    const auto text = Indexed(folder.write("long.xml", bytes), 1 << 20);
    EXPECT_EQ(text->index().lineCount(), 4u);
    EXPECT_EQ(text->index().longestLine(), longLine.size());

    // Column 20 and width 10 give the first 30 characters, since text this near the start is not
    // cut on the left. The short line after it comes back whole.
    const auto near = text->lines(1, 2, 20, 10);
    ASSERT_EQ(near.size(), 2u);
    EXPECT_EQ(near[0].text, longLine.substr(0, 30)); // near the start: from the line's start
    EXPECT_EQ(near[0].state, XmlLexState::Content);
    EXPECT_EQ(near[1].text, "<after/>");

    // Far into the line the text starts at firstColumn, which the reader picks, and ends at column
    // 250080. Its length therefore depends on the spacing of marks and not on the 250000
    // characters before it.
    const auto far = text->lines(1, 1, 250000, 80);
    ASSERT_EQ(far.size(), 1u);
    EXPECT_LT(far[0].text.size(), 2 * LineIndex::kMarkSpacing);
    EXPECT_EQ(far[0].text, longLine.substr(far[0].firstColumn, 250080 - far[0].firstColumn));

    // The 80 columns asked for reach past the end of the line, so the text stops at its last
    // character.
    const auto end = text->lines(1, 1, longLine.size() - 3, 80);
    EXPECT_TRUE(end[0].text.ends_with("89'>"));
    EXPECT_EQ(text->lines(1, 1)[0].text, longLine); // all of it, when asked
}

TEST(PreviewTextTest, CountingStopsWhenCancelledAndAMissingFileFailsToOpen) {
    test::TempDir folder;
    const auto file = folder.write("a.xml", std::string(100000, '\n'));
    auto text = PreviewText::Open(file, xml::Decoding::ByDeclaration);
    ASSERT_TRUE(text);
    std::stop_source cancelled;
    // Stopping before the build starts makes the outcome certain, with no second thread to time.
    cancelled.request_stop();
    const Status built = BuildLineIndex(file, (*text)->index(), cancelled.get_token(), 1024);
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error().kind, Error::Kind::Cancelled);
    EXPECT_FALSE((*text)->index().complete());
    EXPECT_EQ((*text)->lines(0, 1).size(), 1u); // the first line is there before any counting

    const auto missing = PreviewText::Open(folder.path() / "none.xml", xml::Decoding::ByDeclaration);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, Error::Kind::Missing);
}

TEST(DecompressedCopyTest, HoldsTheContentOrItsBeginningWhenThereIsMore) {
    test::TempDir folder;
    const std::string xml = "<a>\n<b/>\n</a>\n"; // 14 bytes
    struct Case {
        std::string file;
        std::uint64_t limit;
        std::string copied;
        bool cut;
    };
    // The content is cut only when there is more than the limit: 14 bytes fit a limit of 14, while
    // 13 leaves one out. Two gzip members in a row count as one content of 28 bytes, so a limit of
    // 20 takes the first whole and 6 bytes of the second. The xz data is stored under the same .gz
    // name, so its format has to be told from the bytes.
    const Case cases[] = {
        {test::Gzipped(xml), 1000, xml, false},
        {test::Gzipped(xml), 14, xml, false},
        {test::Gzipped(xml), 13, xml.substr(0, 13), true},
        {test::Gzipped(xml) + test::Gzipped(xml), 20, (xml + xml).substr(0, 20), true},
        {test::Xzed(xml), 1000, xml, false},
        {test::Xzed(xml), 0, "", true},
    };
    for (const Case& c : cases) {
        const auto path = folder.write("source.gz", c.file);
        EXPECT_TRUE(IsCompressedFile(path));
        const auto copy = CopyDecompressed(path, c.limit, {});
        ASSERT_TRUE(copy) << copy.error().message;
        EXPECT_EQ(test::ReadFile(copy->file.path()), c.copied) << "limit " << c.limit;
        EXPECT_EQ(copy->cut, c.cut) << "limit " << c.limit;
    }
    EXPECT_FALSE(IsCompressedFile(folder.write("plain.xml", xml)));
    EXPECT_FALSE(IsCompressedFile(folder.path() / "none.gz"));

    const std::string gzipped = test::Gzipped(xml);
    // A gzip file ends with a checksum and a length of four bytes each. Dropping the last four
    // leaves the compressed data whole, and the copy must still fail.
    const auto damaged = CopyDecompressed(folder.write("cut.gz", gzipped.substr(0, gzipped.size() - 4)), 1000, {});
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error().message, "damaged gzip data (it ends early)");
    std::stop_source cancelled;
    cancelled.request_stop();
    // The limit leaves room for everything, so only the stop request can make this fail.
    EXPECT_FALSE(CopyDecompressed(folder.write("any.gz", gzipped), 1000, cancelled.get_token()));
}

} // namespace
} // namespace quintarel
