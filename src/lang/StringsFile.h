#pragma once

#include "common/Expected.h"
#include "lang/IniFile.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace quintarel {

// A strings file holds a few hundred short texts; anything near this size is not one.
constexpr std::uint64_t kLargestStringsFile = 1 << 20;

// Reads the strings file: as it is when it is UTF-8, else decoded from `codePage` (an iconv name),
// as the system of the file's author wrote it. Fails, never waiting, with why it is not read: not a
// regular file (a pipe, a device), larger than kLargestStringsFile, unreadable.
Expected<IniFile> ReadStringsFile(const std::filesystem::path& path, const std::string& codePage);

} // namespace quintarel
