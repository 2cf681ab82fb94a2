/*
 * Checks AvailableMemoryUnder against a made-up root folder, so the answers do not depend on the
 * memory of the machine that runs the test. Each case writes only the files it names.
 */
#include "common/AvailableMemory.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <optional>

namespace quintarel {
namespace {

// MemAvailable, bounded by what a cgroup's limit leaves.
TEST(AvailableMemoryTest, TakesTheLesserOfTheSystemAndTheCgroup) {
    struct Case {
        const char* label;
        const char* meminfo; // nullptr: no such file
        const char* max;
        const char* current;
        std::optional<std::uint64_t> expected;
    };
    const char* meminfo = "MemTotal:       24683496 kB\nMemFree:  100 kB\nMemAvailable:    2000 kB\n";
    // meminfo counts in units of 1,024 bytes and the cgroup files in bytes: 2000 kB is 2048000,
    // while 1000000 less 400000 in use leaves 600000, the lesser. Use above the limit, 4000 of
    // 1000, must give 0, not a wrapped unsigned difference.
    const Case cases[] = {
        {"no cgroup", meminfo, nullptr, nullptr, 2048000},
        {"no limit", meminfo, "max\n", "5000\n", 2048000},
        {"a lower limit", meminfo, "1000000\n", "400000\n", 600000},
        {"a higher limit", meminfo, "9000000\n", "400000\n", 2048000},
        {"past its limit", meminfo, "1000\n", "4000\n", 0},
        {"only a cgroup", nullptr, "1000000\n", "400000\n", 600000},
        {"nothing to read", nullptr, nullptr, nullptr, std::nullopt},
        {"no MemAvailable line", "MemTotal: 5 kB\n", nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        test::TempDir root;
        if (c.meminfo != nullptr)
            root.write("proc/meminfo", c.meminfo);
        if (c.max != nullptr)
            root.write("sys/fs/cgroup/memory.max", c.max);
        if (c.current != nullptr)
            root.write("sys/fs/cgroup/memory.current", c.current);
        EXPECT_EQ(AvailableMemoryUnder(root.path()), c.expected) << c.label;
    }
}

} // namespace
} // namespace quintarel
