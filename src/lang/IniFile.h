#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quintarel {

// The keys of one section: first occurrences only, found without regard to ASCII case.
class IniSection {
public:
    bool empty() const { return pairs_.empty(); }
    // The key/value pairs in file order.
    const std::vector<std::pair<std::string, std::string>>& pairs() const { return pairs_; }
    // The value of a key, or an empty text.
    std::string valueOf(std::string_view key) const;

private:
    friend class IniFile;
    void add(const std::string& key, const std::string& value);

    std::vector<std::pair<std::string, std::string>> pairs_;
    std::unordered_map<std::string, std::size_t> byFoldedKey_; // place in pairs_
};

// An INI text: "[section]" lines open sections (anything after the closing bracket is ignored),
// "key=value" lines fill them. Section and key names match without regard to ASCII case; the first
// occurrence of a key in a section counts; values are cut at 2047 characters. Lines starting with
// ";" or "#" are comments; blanks around names and values are trimmed (around values only spaces,
// since a TAB pair there is a line break); a value in one pair of double quotes loses them; other
// lines are ignored. Reading takes time in proportion to the text.
class IniFile {
public:
    static IniFile Parse(std::string_view text);

    // The keys of the section, over every occurrence of it in the file.
    IniSection section(std::string_view name) const;

private:
    struct Entry {
        std::string section; // folded
        std::string key;
        std::string value;
    };
    std::vector<Entry> entries_;
};

// A value applied to a component: every pair of TAB characters becomes a line break.
std::string ExpandDoubleTabs(std::string_view value);

} // namespace quintarel
