/*
 * Checks WriteFileAtomically against real files, links, FIFOs and devices in temporary folders.
 * The first test walks a table: a row's setup builds a target, the shared loop writes "new" to it,
 * and the row's check inspects what the folder holds afterwards. Setup and check of a row share an
 * inode number or an open descriptor through local variables, so the rows must run one after
 * another. The other tests cover writers that fail midway and, when run as root, a file owned by
 * someone else.
 */
#include "common/AtomicFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace quintarel {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// Uses lstat, so a symlink is described itself rather than the file it points to. A failed call
// records a test failure but still returns, with the fields left at zero.
struct stat StatusOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

fs::path WithMode(const fs::path& path, mode_t mode) {
    ::chmod(path.c_str(), mode);
    return path;
}

// Searches subfolders as well, since a link may lead the write to a file such as sub/real.txt. It
// finds leftovers only by ".tmp-" in their names, so it depends on the writer naming its
// temporaries that way.
bool HoldsTemporaries(const fs::path& folder) {
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            return true;
    return false;
}

// Stops at end of file and equally at a read error. On a non-blocking FIFO it therefore returns
// when nothing is left instead of waiting.
std::string Drain(int descriptor) {
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(descriptor, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

Status WriteNew(const fs::path& target) {
    return WriteFileAtomically(target, [](std::ostream& out) { out << "new"; });
}

TEST(AtomicFileTest, EachKindOfTargetGetsItsOwnWay) {
    // The umask can only be read by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    int descriptor = -1; // a FIFO's reader, or a file some process holds open
    // Captured by reference: a row's setup stores the value and its check compares against it.
    ino_t inode = 0;     // the file before the write, where it must stay the same
    struct Target {
        const char* name;
        std::function<fs::path(const TempDir&)> make;
        // The expected outcome of the write; the check runs whether it is true or false.
        bool written;
        std::function<void(const TempDir&)> check; // what the folder shows afterwards
    };
    const Target targets[] = {
        {"missing", [](const TempDir& d) { return d.path() / "out.txt"; }, true,
         [&](const TempDir& d) {
             EXPECT_EQ(d.read("out.txt"), "new");
             // A new file gets the usual creation mode: with a umask of 022, 0666 becomes 0644.
             EXPECT_EQ(StatusOf(d.path() / "out.txt").st_mode & 07777, 0666 & ~mask);
         }},
        {"mode 600",
         [&](const TempDir& d) {
             // Longer than "new" on purpose: overwriting without truncation would leave "new
             // content that is longer".
             auto path = WithMode(d.write("out.txt", "old content that is longer"), 0600);
             inode = StatusOf(path).st_ino;
             return path;
         },
         true,
         [&](const TempDir& d) {
             EXPECT_EQ(d.read("out.txt"), "new");
             EXPECT_EQ(StatusOf(d.path() / "out.txt").st_mode & 07777, 0600u);
             EXPECT_NE(StatusOf(d.path() / "out.txt").st_ino, inode); // replaced whole, by a rename
         }},
        {"read-only", [](const TempDir& d) { return WithMode(d.write("out.txt", "old"), 0444); }, false,
         [](const TempDir& d) { EXPECT_EQ(d.read("out.txt"), "old"); }},
        {"symlink",
         [](const TempDir& d) {
             WithMode(d.write("real.txt", "old"), 0640);
             // The link's text is relative to the folder holding the link, not to the working
             // directory.
             fs::create_symlink("real.txt", d.path() / "link");
             return d.path() / "link";
         },
         true,
         [](const TempDir& d) {
             EXPECT_TRUE(fs::is_symlink(d.path() / "link"));
             EXPECT_EQ(d.read("real.txt"), "new");
             EXPECT_EQ(StatusOf(d.path() / "real.txt").st_mode & 07777, 0640u);
         }},
        {"chain of relative links",
         [](const TempDir& d) {
             d.write("sub/real.txt", "old");
             // Resolves to sub/real.txt because the link lies in sub. Taking it relative to the
             // folder of the first link would miss the file and create another one above.
             fs::create_symlink("real.txt", d.path() / "sub/second");
             fs::create_symlink("sub/second", d.path() / "first");
             return d.path() / "first";
         },
         true,
         [](const TempDir& d) {
             EXPECT_TRUE(fs::is_symlink(d.path() / "first"));
             EXPECT_TRUE(fs::is_symlink(d.path() / "sub/second"));
             EXPECT_EQ(d.read("sub/real.txt"), "new");
         }},
        {"dangling symlink",
         [](const TempDir& d) {
             // Nothing named made.txt exists yet, so the write has to create it through the link
             // and leave the link in place.
             fs::create_symlink("made.txt", d.path() / "link");
             return d.path() / "link";
         },
         true,
         [](const TempDir& d) {
             EXPECT_TRUE(fs::is_symlink(d.path() / "link"));
             EXPECT_EQ(d.read("made.txt"), "new");
         }},
        {"link loop",
         [](const TempDir& d) {
             // The two links point at each other, so resolution never reaches a file and the write
             // must report an error rather than go round forever.
             fs::create_symlink("b", d.path() / "a");
             fs::create_symlink("a", d.path() / "b");
             return d.path() / "a";
         },
         false, [](const TempDir&) {}},
        {"hard link",
         [&](const TempDir& d) {
             auto path = d.write("out.txt", "old");
             fs::create_hard_link(path, d.path() / "other.txt");
             // A rename would give out.txt a new inode and leave "old" under other.txt, so here
             // the inode has to survive, unlike in the "mode 600" row.
             inode = StatusOf(path).st_ino;
             return path;
         },
         true,
         [&](const TempDir& d) {
             EXPECT_EQ(d.read("other.txt"), "new"); // the links stay one file
             EXPECT_EQ(StatusOf(d.path() / "out.txt").st_ino, inode);
         }},
        {"FIFO with a reader",
         [&](const TempDir& d) {
             auto path = d.path() / "fifo";
             ::mkfifo(path.c_str(), 0600);
             // O_NONBLOCK lets the read end open before any writer exists; without it this open
             // would wait forever, as the write comes later in the same thread.
             descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
             return path;
         },
         true,
         [&](const TempDir& d) {
             EXPECT_EQ(Drain(descriptor), "new");
             EXPECT_TRUE(fs::is_fifo(d.path() / "fifo"));
         }},
        {"FIFO without a reader",
         [](const TempDir& d) {
             ::mkfifo((d.path() / "fifo").c_str(), 0600);
             // With no read end open, an ordinary blocking open for writing would hang; the row
             // expects a failure instead.
             return d.path() / "fifo";
         },
         false, [](const TempDir& d) { EXPECT_TRUE(fs::is_fifo(d.path() / "fifo")); }},
        {"/dev/null", [](const TempDir&) { return fs::path("/dev/null"); }, true,
         [](const TempDir&) { EXPECT_TRUE(fs::is_character_file("/dev/null")); }},
        {"/dev/fd of an open file, as /dev/stdout",
         [&](const TempDir& d) {
             auto path = d.write("log.txt", "head\n");
             inode = StatusOf(path).st_ino;
             // The descriptor has to stay open until the write is done, because the returned
             // /dev/fd path names it by number.
             descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
             return fs::path("/dev/fd") / std::to_string(descriptor);
         },
         true,
         [&](const TempDir& d) {
             EXPECT_EQ(d.read("log.txt"), "head\nnew"); // appended, as the shell's >> would
             EXPECT_EQ(StatusOf(d.path() / "log.txt").st_ino, inode);
         }},
        {"folder", [](const TempDir& d) { return d.write("out.txt/keep", "kept").parent_path(); }, false,
         [](const TempDir& d) { EXPECT_EQ(d.read("out.txt/keep"), "kept"); }},
        {"in a missing folder", [](const TempDir& d) { return d.path() / "missing" / "out.txt"; }, false,
         [](const TempDir&) {}},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.name);
        TempDir folder;
        // Setup runs first, inside the argument, so the inode and descriptor are recorded before
        // the write.
        const Status written = WriteNew(target.make(folder));
        EXPECT_EQ(written.ok(), target.written) << (written ? "" : written.error().message);
        if (!written) {
            EXPECT_EQ(written.error().kind, Error::Kind::Write);
        }
        // Runs before the descriptor is closed, since the FIFO row still has to drain it.
        target.check(folder);
        EXPECT_FALSE(HoldsTemporaries(folder.path()));
        // Resetting to -1 keeps later rows, which may open nothing, from closing the same number
        // again.
        if (descriptor >= 0)
            ::close(std::exchange(descriptor, -1));
    }
}

// Replaced or, for a file with a second hard link, written in place: either way it stays as it was.
TEST(AtomicFileTest, AFailedWriterKeepsThePreviousContent) {
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "hard-linked" : "single");
        TempDir folder;
        const auto path = folder.write("out.txt", "old");
        if (hardLinked)
            fs::create_hard_link(path, folder.path() / "other.txt");
        // Sends 1,048,576 bytes before throwing, more than a stream buffer usually holds, so the
        // failure comes after output has begun. The exception must come back as a failed Status
        // carrying its text, not escape to the caller.
        const Status thrown = WriteFileAtomically(path, [](std::ostream& out) {
            out << std::string(1 << 20, 'x'), throw std::runtime_error("disk on fire");
        });
        ASSERT_FALSE(thrown);
        EXPECT_EQ(thrown.error().message, "disk on fire");
        // A writer can also fail without throwing; a stream left in a bad state has to count as a
        // failure too.
        EXPECT_FALSE(WriteFileAtomically(path, [](std::ostream& out) { out.setstate(std::ios::badbit); }));
        // Checked once after both failed writes, so neither may have touched the content.
        EXPECT_EQ(folder.read("out.txt"), "old");
        EXPECT_FALSE(HoldsTemporaries(folder.path()));
    }
}

TEST(AtomicFileTest, RootKeepsAnotherUsersOwnership) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file away";
    TempDir folder;
    const auto path = WithMode(folder.write("out.txt", "old"), 0640);
    // Root creates files as its own, so a replacement would change hands unless the owner and
    // group are carried over.
    ASSERT_EQ(::chown(path.c_str(), 4321, 4321), 0);
    ASSERT_TRUE(WriteNew(path));
    EXPECT_EQ(folder.read("out.txt"), "new");
    // The word struct is needed because the function stat hides the type of the same name.
    const struct stat status = StatusOf(path);
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 4321u);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

} // namespace
} // namespace quintarel
