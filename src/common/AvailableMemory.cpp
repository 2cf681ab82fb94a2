/*
 * Estimates how much memory is left from files of the proc and cgroup file systems. The system's
 * figure and the cgroup's remainder are read separately, and the smaller one counts when both
 * exist.
 */
#include "common/AvailableMemory.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace quintarel {
namespace {

// Finds the line by its key and ignores the unit after the number: "MemAvailable: 2048 kB" gives
// 2048 * 1024 = 2097152 bytes.
std::optional<std::uint64_t> MemAvailable(const std::filesystem::path& meminfo) {
    std::ifstream in(meminfo);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        std::uint64_t kilobytes = 0;
        if (fields >> key >> kilobytes && key == "MemAvailable:")
            return kilobytes * 1024;
    }
    return std::nullopt;
}

// A number alone in a file; none for "max" (no limit) or a file that cannot be read.
std::optional<std::uint64_t> NumberIn(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::uint64_t value = 0;
    if (in >> value)
        return value;
    return std::nullopt;
}

} // namespace

std::optional<std::uint64_t> AvailableMemoryUnder(const std::filesystem::path& root) {
    std::optional<std::uint64_t> available = MemAvailable(root / "proc/meminfo");
    const std::filesystem::path cgroup = root / "sys/fs/cgroup";
    const auto limit = NumberIn(cgroup / "memory.max");
    const auto used = NumberIn(cgroup / "memory.current");
    if (limit) {
        // Usage can exceed the limit, and the unsigned subtraction would then wrap; capped, a
        // limit of 1000 with 1200 used leaves 0.
        const std::uint64_t left = used ? *limit - std::min(*limit, *used) : *limit;
        available = available ? std::min(*available, left) : left;
    }
    return available;
}

std::optional<std::uint64_t> AvailableMemory() {
    return AvailableMemoryUnder("/");
}

} // namespace quintarel
