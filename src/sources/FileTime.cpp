/*
 * Turns a file's last-write time into local-time text, taking it from the file clock through the
 * system clock to time_t.
 */
#include "sources/FileTime.h"

#include <chrono>
#include <cstdio>

namespace quintarel {

std::string FormatFileTime(std::time_t time, char separator) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[96];
    // Integer division drops the odd second: 37 becomes 36 and 59 becomes 58, so nothing carries
    // into the minute.
    std::snprintf(text, sizeof text, "%04d.%02d.%02d %02d%c%02d%c%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, separator, local.tm_min, separator, local.tm_sec / 2 * 2);
    return text;
}

std::optional<std::string> FileTimeText(const std::filesystem::path& path, char separator) {
    std::error_code error;
    // A directory gives nothing too, and the overloads with an error code report failure without
    // throwing.
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    auto written = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    auto system = std::chrono::file_clock::to_sys(written);
    return FormatFileTime(
        std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::system_clock::duration>(system)),
        separator);
}

} // namespace quintarel
