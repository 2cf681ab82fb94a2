#include "common/DecompressingReader.h"

#include "TestCompression.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <memory>

namespace quintarel {
namespace {

struct Outcome {
    std::string content;
    bool failed = false;
    std::string failure;
    std::uint64_t fileBytes = 0;
};

// Reads the file to its end in small pieces, as a parser asks for them.
Outcome ReadAll(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    DecompressingReader reader(file.get());
    Outcome outcome;
    char buffer[7];
    for (long count; (count = reader.read(buffer, sizeof buffer)) != 0;) {
        if (count < 0) {
            outcome.failed = true;
            outcome.failure = reader.failure().value_or("");
            break;
        }
        outcome.content.append(buffer, static_cast<std::size_t>(count));
    }
    outcome.fileBytes = reader.fileBytesRead();
    return outcome;
}

TEST(DecompressingReaderTest, ReadsContentWhateverItsCompression) {
    const std::string xml = "<a>" + std::string(5000, 'x') + "\xc3\xa9</a>";
    const std::string gzip = test::Gzipped(xml);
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
        EXPECT_EQ(outcome.content, bytes == "\x1f" || bytes == "BZh<" || bytes.empty() ? bytes : xml);
        EXPECT_EQ(outcome.fileBytes, bytes.size());
    }
}

TEST(DecompressingReaderTest, DamagedDataIsAFailureThatSaysWhy) {
    const std::string xml = "<a>" + std::string(5000, 'y') + "</a>";
    const std::string gzip = test::Gzipped(xml);
    const std::string xz = test::Xzed(xml);
    std::string flipped = gzip;
    flipped[12] = static_cast<char>(flipped[12] ^ 0xFF);
    const std::string bzip2 = test::Bzip2ed(xml);
    const std::string zstd = test::Zstded(xml);
    std::string badXz = xz;
    badXz[badXz.size() / 2] = static_cast<char>(badXz[badXz.size() / 2] ^ 0xFF);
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

} // namespace
} // namespace quintarel
