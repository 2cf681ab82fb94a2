#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quintarel {

// The memory this process may still take: MemAvailable of /proc/meminfo, bounded by what the cgroup's
// limit leaves (memory.max minus memory.current) when one is set. None when neither can be read.
std::optional<std::uint64_t> AvailableMemory();

// The same, with the files read under `root` instead of "/".
std::optional<std::uint64_t> AvailableMemoryUnder(const std::filesystem::path& root);

} // namespace quintarel
