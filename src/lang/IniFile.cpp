#include "lang/IniFile.h"

#include <fstream>
#include <sstream>

namespace quintarel {
namespace {

constexpr std::size_t kLongestValue = 2047;

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// The first `count` characters of UTF-8 text, never splitting a character.
std::string_view Characters(std::string_view text, std::size_t count) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            if (characters == count)
                return text.substr(0, at);
            ++characters;
        }
    }
    return text;
}

} // namespace

IniFile IniFile::Parse(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    IniFile file;
    std::string section;
    bool inSection = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                continue;
            section = std::string(Trim(line.substr(1, line.size() - 2)));
            inSection = true;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inSection || equals == std::string_view::npos || equals == 0)
            continue;
        std::string_view key = Trim(line.substr(0, equals));
        std::string_view value = Trim(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (!key.empty())
            file.entries_.push_back({section, std::string(key), std::string(Characters(value, kLongestValue))});
    }
    return file;
}

std::optional<IniFile> IniFile::Read(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::ostringstream text;
    text << stream.rdbuf();
    return Parse(text.str());
}

std::vector<std::pair<std::string, std::string>> IniFile::section(std::string_view name) const {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const Entry& entry : entries_) {
        if (!SameName(entry.section, name))
            continue;
        bool seen = false;
        for (const auto& pair : pairs)
            seen = seen || SameName(pair.first, entry.key);
        if (!seen)
            pairs.emplace_back(entry.key, entry.value);
    }
    return pairs;
}

std::string IniFile::valueOf(const std::vector<std::pair<std::string, std::string>>& pairs, std::string_view key) {
    for (const auto& [name, value] : pairs)
        if (SameName(name, key))
            return value;
    return {};
}

std::string ExpandDoubleTabs(std::string_view value) {
    std::string expanded;
    expanded.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\t' && i + 1 < value.size() && value[i + 1] == '\t') {
            expanded += '\n';
            ++i;
        } else {
            expanded += value[i];
        }
    }
    return expanded;
}

} // namespace quintarel
