#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quintarel {

// An INI text: "[section]" lines open sections, "key=value" lines fill them. Section and key names
// match without regard to ASCII case; the first occurrence of a key in a section counts; values are
// cut at 2047 characters. Lines starting with ";" or "#" are comments, blanks around names and
// values are trimmed, a value in one pair of double quotes loses them, other lines are ignored.
class IniFile {
public:
    static IniFile Parse(std::string_view text);
    // Nothing when the file cannot be read.
    static std::optional<IniFile> Read(const std::filesystem::path& path);

    // The key/value pairs of the section (every occurrence of it), first occurrences only, in file order.
    std::vector<std::pair<std::string, std::string>> section(std::string_view name) const;
    // The value of a key in the pairs of a section, or an empty text.
    static std::string valueOf(const std::vector<std::pair<std::string, std::string>>& pairs, std::string_view key);

private:
    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };
    std::vector<Entry> entries_;
};

// A value applied to a component: every pair of TAB characters becomes a line break.
std::string ExpandDoubleTabs(std::string_view value);

} // namespace quintarel
