#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace quintarel {

// "YYYY.MM.DD hh:nn:ss" in local time at two-second resolution (the seconds are always even),
// with `separator` between hours, minutes and seconds.
std::string FormatFileTime(std::time_t time, char separator);

// The file's last-write time in that form, or nothing when the file is missing or its time cannot
// be read.
std::optional<std::string> FileTimeText(const std::filesystem::path& path, char separator);

} // namespace quintarel
