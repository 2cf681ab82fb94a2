/*
 * Writes plain, gzip, xz, bzip2 and zstd bytes to temporary files and compares what the reader
 * gives with the text they were made from. ReadAll drives a DecompressingReader to its end or its
 * first failure and gathers content, failure text and progress in an Outcome, which the tests then
 * check. For bzip2 it is run twice on the same file, with one thread and with three, and the two
 * Outcomes must agree. The last test drives ParallelBzip2 directly, to see that it hands on the
 * whole file itself.
 */
#include "common/DecompressingReader.h"

#include "TestCompression.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace quintarel {
namespace {

// What one full reading gave; content holds what was read before a failure too.
struct Outcome {
    std::string content;
    bool failed = false;
    std::string failure;
    std::uint64_t fileBytes = 0;
    bool progressWentBack = false;
};

// Reads the file to its end in small pieces, as a parser asks for them.
Outcome ReadAll(const std::filesystem::path& path, unsigned threads = 1, ParallelBzip2::Sizes sizes = {}) {
    // Declared before the reader, so that the file is closed only after the reader, which uses it,
    // has been destroyed.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    DecompressingReader reader(file.get(), threads, sizes);
    Outcome outcome;
    char buffer[7];
    // Zero is the end of the content and a negative count a failure, so the count must be signed
    // and only a positive one may be appended.
    for (long count; (count = reader.read(buffer, sizeof buffer)) != 0;) {
        // Compared before fileBytes is overwritten, so one step back anywhere in the file is
        // remembered to the end.
        outcome.progressWentBack = outcome.progressWentBack || reader.fileBytesRead() < outcome.fileBytes;
        outcome.fileBytes = reader.fileBytesRead();
        if (count < 0) {
            outcome.failed = true;
            // A failure without a reason becomes an empty text, which the check for "damaged "
            // then rejects.
            outcome.failure = reader.failure().value_or("");
            break;
        }
        outcome.content.append(buffer, static_cast<std::size_t>(count));
    }
    // Asked again because the read that returned 0 skips the loop's body, yet may have taken the
    // last bytes of the file.
    outcome.fileBytes = reader.fileBytesRead();
    return outcome;
}

// Text that compresses little, so that each stream of it takes many bytes.
std::string Scrambled(std::size_t length) {
    std::string text;
    std::uint32_t state = 12345;
    while (text.size() < length) {
        // Unsigned arithmetic wraps, so the text is the same on each run. The letter comes from
        // the upper half of the state, as the low bits of such a generator repeat soon: the first
        // state is 3554416254, its upper half 54236 is a multiple of 26, and the text starts with
        // 'a'.
        state = state * 1103515245u + 12345u;
        text.push_back(static_cast<char>('a' + (state >> 16) % 26));
    }
    return text;
}

// The content cut into pieces of `pieceBytes`, each compressed as a bzip2 stream of its own.
std::string Bzip2Streams(std::string_view content, std::size_t pieceBytes) {
    std::string streams;
    // substr shortens the last piece: 60000 characters in pieces of 997 make 60 whole ones and one
    // of 180, 61 streams in all. Empty content makes no stream.
    for (std::size_t at = 0; at < content.size(); at += pieceBytes)
        streams += test::Bzip2ed(content.substr(at, pieceBytes));
    return streams;
}

// Jobs of a few streams each, so that small files are shared out.
constexpr ParallelBzip2::Sizes kSmallJobs{2000, 8000, 64 << 10};

TEST(DecompressingReaderTest, ReadsContentWhateverItsCompression) {
    // Bigger than the reader reads of the file at a time.
    const std::string xml = "<a>" + std::string(200000, 'x') + "\xc3\xa9</a>";
    const std::string gzip = test::Gzipped(xml);
    // Joined members, streams and frames must read as one text, so the reader may not stop at the
    // end of the first.
    const std::pair<const char*, std::string> cases[] = {
        {"plain", xml},
        {"gzip", gzip},
        {"xz", test::Xzed(xml)},
        {"two gzip members, as cat makes", test::Gzipped(xml.substr(0, 100)) + test::Gzipped(xml.substr(100))},
        {"bzip2", test::Bzip2ed(xml)},
        {"three bzip2 streams, as parallel compressors make",
         test::Bzip2ed(xml.substr(0, 10)) + test::Bzip2ed(xml.substr(10, 3000)) + test::Bzip2ed(xml.substr(3010))},
        {"zstd", test::Zstded(xml)},
        {"two zstd frames", test::Zstded(xml.substr(0, 100)) + test::Zstded(xml.substr(100))},
        {"a skippable zstd frame first", std::string("\x50\x2A\x4D\x18\x02\0\0\0ab", 10) + test::Zstded(xml)},
        {"BZh without a block size is plain", "BZh<"},
        {"the gzip magic alone is not enough to be plain", "\x1f"},
        {"empty", ""},
    };
    test::TempDir folder;
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        const Outcome outcome = ReadAll(folder.write("f", bytes));
        EXPECT_FALSE(outcome.failed) << outcome.failure;
        // The conditional applies to the whole chain of ||: the three inputs that are not a form
        // of xml come back as they are, and the others must give xml.
        EXPECT_EQ(outcome.content, bytes == "\x1f" || bytes == "BZh<" || bytes.empty() ? bytes : xml);
        // Progress counts bytes of the file, not of the content, and must reach the file's size
        // even where the content is far longer.
        EXPECT_EQ(outcome.fileBytes, bytes.size());
    }
}

TEST(DecompressingReaderTest, DamagedDataIsAFailureThatSaysWhy) {
    const std::string xml = "<a>" + std::string(5000, 'y') + "</a>";
    const std::string gzip = test::Gzipped(xml);
    const std::string xz = test::Xzed(xml);
    std::string flipped = gzip;
    // Past gzip's ten fixed header bytes, so the file is still recognised as gzip and the fault is
    // met while decompressing.
    flipped[12] = static_cast<char>(flipped[12] ^ 0xFF);
    const std::string bzip2 = test::Bzip2ed(xml);
    const std::string zstd = test::Zstded(xml);
    std::string badXz = xz;
    badXz[badXz.size() / 2] = static_cast<char>(badXz[badXz.size() / 2] ^ 0xFF);
    // The cuts and the added rubbish leave the start intact, so the format is recognised and the
    // failure has to come from what follows.
    const std::pair<const char*, std::string> cases[] = {
        {"gzip cut short", gzip.substr(0, gzip.size() / 2)},
        {"gzip without its trailer", gzip.substr(0, gzip.size() - 4)},
        {"gzip with a damaged block", flipped},
        {"gzip followed by rubbish", gzip + "rubbish"},
        {"xz cut short", xz.substr(0, xz.size() - 10)},
        {"xz with a damaged block", badXz},
        {"bzip2 cut short", bzip2.substr(0, bzip2.size() - 5)},
        {"bzip2 with a second stream cut short", bzip2 + bzip2.substr(0, bzip2.size() / 2)},
        {"bzip2 followed by rubbish", bzip2 + "rubbish"},
        {"zstd cut short", zstd.substr(0, zstd.size() - 3)},
        {"zstd followed by rubbish", zstd + "rubbish"},
    };
    test::TempDir folder;
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        const Outcome outcome = ReadAll(folder.write("f", bytes));
        EXPECT_TRUE(outcome.failed);
        EXPECT_TRUE(outcome.failure.starts_with("damaged ")) << outcome.failure;
    }
}

// Read on several threads, a bzip2 file of many streams gives what reading them in order gives, down
// to the failure and the bytes counted to the end, whatever it holds: a cut where only the bytes look like a
// stream's start, a stream too big to share out, damage part-way.
TEST(DecompressingReaderTest, ManyBzip2StreamsOnSeveralThreadsReadAsInOrder) {
    const std::string text = Scrambled(60000);
    const std::string streams = Bzip2Streams(text, 997);
    std::string damaged = streams;
    // One byte in the middle is changed, so the streams before it still read well and the content
    // up to the failure can be compared.
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
    const std::string lookalike = std::string("BZh91AY&SY") + "not a stream at all";
    const std::pair<const char*, std::string> cases[] = {
        {"many streams", streams},
        {"one stream", test::Bzip2ed(text)},
        {"an empty stream among them", Bzip2Streams(text.substr(0, 9000), 900) + test::Bzip2ed("") + streams},
        {"a stream longer than a job may be", streams + test::Bzip2ed(Scrambled(30000)) + streams},
        {"a stream whose content is too big to hold", streams + test::Bzip2ed(std::string(200000, 'z')) + streams},
        {"rubbish that starts as a stream does", streams + lookalike + streams},
        {"a damaged stream part-way", damaged},
        {"the last stream cut short", streams.substr(0, streams.size() - 100)},
        {"rubbish after the last stream", streams + "rubbish"},
    };
    test::TempDir folder;
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        const auto path = folder.write("f.bz2", bytes);
        const Outcome inOrder = ReadAll(path);
        // Only the thread count and the job sizes differ from the reading in order, which serves
        // as the expected result.
        const Outcome shared = ReadAll(path, 3, kSmallJobs);
        EXPECT_EQ(shared.failed, inOrder.failed);
        EXPECT_EQ(shared.failure, inOrder.failure);
        // EXPECT_TRUE keeps two texts of many thousand characters out of the message, which gives
        // the first differing position instead. The four-iterator mismatch stops at the shorter
        // text.
        EXPECT_TRUE(shared.content == inOrder.content) << "content differs from byte "
                                                       << std::mismatch(shared.content.begin(), shared.content.end(),
                                                                        inOrder.content.begin(), inOrder.content.end())
                                                                  .first -
                                                              shared.content.begin();
        // After a failure the count may differ, as threads may have read further ahead than a
        // reading in order.
        if (!inOrder.failed) {
            EXPECT_EQ(shared.fileBytes, inOrder.fileBytes);
        }
        EXPECT_FALSE(shared.progressWentBack);
    }
}

// The streams are really shared out: every job is handed on by the threads, none given back.
TEST(DecompressingReaderTest, ManyBzip2StreamsAreNeverGivenBack) {
    const std::string text = Scrambled(60000);
    test::TempDir folder;
    const auto path = folder.write("f.bz2", Bzip2Streams(text, 997));
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    std::string content;
    {
        ParallelBzip2 parallel(descriptor, 2, kSmallJobs);
        char buffer[4096];
        while (true) {
            const auto count = parallel.read(buffer, sizeof buffer);
            // A result without a value means the reader has given the rest back, which is not the
            // same as 0, the end of the content.
            ASSERT_TRUE(count.has_value()) << "given back at " << parallel.handedUpTo();
            if (*count == 0)
                break;
            content.append(buffer, *count);
        }
        // Checked inside the block, while the reader exists; the block also ends it before its
        // descriptor is closed.
        EXPECT_EQ(parallel.handedUpTo(), std::filesystem::file_size(path));
    }
    ::close(descriptor);
    EXPECT_TRUE(content == text);
}

} // namespace
} // namespace quintarel
