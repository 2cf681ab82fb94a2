#include "common/AtomicFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

using test::TempDir;

std::size_t EntriesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(AtomicFileTest, ReplacesTheTargetAndLeavesNoTemporary) {
    TempDir folder;
    auto target = folder.write("out.txt", "old content that is longer");
    EXPECT_EQ(WriteFileAtomically(target, [](std::ostream& out) { out << "new"; }), "");
    EXPECT_EQ(test::ReadFile(target), "new");
    EXPECT_EQ(EntriesIn(folder.path()), 1u);
}

TEST(AtomicFileTest, AFailedWriteKeepsThePreviousContent) {
    TempDir folder;
    // A non-empty folder cannot be replaced by a file, whoever runs the test.
    folder.write("target/keep.txt", "kept");
    std::string reason = WriteFileAtomically(folder.path() / "target", [](std::ostream& out) { out << "new"; });
    EXPECT_NE(reason, "");
    EXPECT_EQ(folder.read("target/keep.txt"), "kept");
    EXPECT_EQ(EntriesIn(folder.path()), 1u);

    reason = ReplaceFileAtomically(folder.path() / "other.txt",
                                   [](const std::filesystem::path&) { return std::string("disk on fire"); });
    EXPECT_EQ(reason, "disk on fire");
    EXPECT_EQ(EntriesIn(folder.path()), 1u);

    EXPECT_NE(WriteFileAtomically(folder.path() / "missing" / "out.txt", [](std::ostream&) {}), "");
}

} // namespace
} // namespace quintarel
