/*
 * Parses INI text into a flat list of entries, each with its folded section name, and builds a
 * section's keys only when asked for them. Parse keeps duplicates; IniSection::add drops them when
 * section() gathers the entries in file order, so the first occurrence wins even when a section is
 * split over several places.
 */
#include "lang/IniFile.h"

#include "common/Text.h"
#include "common/Utf8.h"

namespace quintarel {
namespace {

constexpr std::size_t kLongestValue = 2047;

std::string_view Trim(std::string_view text, std::string_view blanks) {
    const std::size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

// Around names TABs are blanks too; around values they are kept, since a TAB pair is a line break.
constexpr std::string_view kNameBlanks = " \t";
constexpr std::string_view kValueBlanks = " ";

} // namespace

// A missing key and a key with an empty value give the same result.
std::string IniSection::valueOf(std::string_view key) const {
    const auto found = byFoldedKey_.find(FoldedAscii(key));
    return found == byFoldedKey_.end() ? std::string() : pairs_[found->second].second;
}

void IniSection::add(const std::string& key, const std::string& value) {
    // The size taken before the append is the index the new pair will get. When the folded key is
    // already there, emplace changes nothing and the pair is dropped.
    if (byFoldedKey_.emplace(FoldedAscii(key), pairs_.size()).second)
        pairs_.emplace_back(key, value);
}

IniFile IniFile::Parse(std::string_view text) {
    // Left in place, a byte order mark would hide the "[" of a section header on the first line.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    IniFile file;
    std::string section;
    bool inSection = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The end is tested first because npos + 1 wraps to 0, which would hand back the whole
        // text and never finish.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const std::string_view content = Trim(line, kNameBlanks);
        if (content.empty() || content[0] == ';' || content[0] == '#')
            continue;
        if (content[0] == '[') {
            const std::size_t close = content.find(']');
            // A header without its bracket is skipped, and the section before it stays open.
            if (close == std::string_view::npos)
                continue;
            section = FoldedAscii(Trim(content.substr(1, close - 1), kNameBlanks));
            inSection = true;
            continue;
        }
        // Taken from `line`, not `content`, whose trimming would have removed TABs at the end of
        // the value.
        const std::size_t equals = line.find('=');
        if (!inSection || equals == std::string_view::npos)
            continue;
        const std::string_view key = Trim(line.substr(0, equals), kNameBlanks);
        std::string_view value = Trim(line.substr(equals + 1), kValueBlanks);
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (!key.empty())
            file.entries_.push_back({section, std::string(key), std::string(FirstCharacters(value, kLongestValue))});
    }
    return file;
}

IniSection IniFile::section(std::string_view name) const {
    const std::string folded = FoldedAscii(name);
    IniSection found;
    for (const Entry& entry : entries_)
        if (entry.section == folded)
            found.add(entry.key, entry.value);
    return found;
}

std::string ExpandDoubleTabs(std::string_view value) {
    std::string expanded;
    expanded.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Pairs are taken from the left: three TABs become a line break and one TAB.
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
