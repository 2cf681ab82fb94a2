#include "cli/SourceList.h"

#include "common/EscapedName.h"
#include "common/XmlFilesInFolder.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fnmatch.h>
#include <fstream>

namespace quintarel::cli {
namespace {

constexpr const char* kStandardInput = "-";

// A list's line is a path: the system takes none longer (PATH_MAX), and a list with no line end,
// such as /dev/zero, is not read for ever.
constexpr std::size_t kLongestListLine = PATH_MAX;

enum class ListLine { Read, TooLong, End };

// Reads the next line without its LF (the last may have none) into `line`, NUL bytes included.
ListLine ReadListLine(std::istream& lines, std::string& line) {
    // One byte more than a line may hold tells a longer one; getline takes one for its terminator.
    std::array<char, kLongestListLine + 2> buffer;
    lines.getline(buffer.data(), buffer.size());
    auto length = static_cast<std::size_t>(lines.gcount());
    if (lines.bad() || (lines.eof() && length == 0))
        return ListLine::End;
    if (!lines.eof() && lines.fail())
        return ListLine::TooLong;
    if (!lines.eof())
        --length; // the LF
    if (length > kLongestListLine)
        return ListLine::TooLong;
    line.assign(buffer.data(), length);
    return ListLine::Read;
}

bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

class Collector {
public:
    Collector(const FolderRule& rule, std::istream& standardInput) : rule_(rule), standardInput_(standardInput) {}

    void addPath(const std::string& path) {
        if (path == kStandardInput)
            addStandardInput();
        else if (!IsFolder(path))
            sources_.paths.push_back(path);
        else if (!rule_.recursive)
            sources_.skipped.push_back({path, "is a folder (use --recursive)"});
        else
            addFolder(path);
    }

    std::optional<std::string> addList(const std::string& list) {
        std::ifstream file;
        if (list != kStandardInput) {
            file.open(list, std::ios::binary);
            if (!file)
                return "cannot read the list " + EscapedName(list) + ": " + std::strerror(errno);
        }
        std::istream& lines = list == kStandardInput ? standardInput_ : file;
        std::string line;
        for (std::size_t number = 1;; ++number) {
            const ListLine read = ReadListLine(lines, line);
            if (read == ListLine::End)
                break;
            if (read == ListLine::TooLong)
                return "cannot read the list " + EscapedName(list) + ": line " + std::to_string(number) +
                       " is longer than " + std::to_string(kLongestListLine) + " bytes";
            if (line.ends_with('\r'))
                line.pop_back();
            if (line.find('\0') != std::string::npos)
                sources_.skipped.push_back({line, "line " + std::to_string(number) + " of the list " +
                                                      EscapedName(list) + " holds a NUL byte, which no name can"});
            else if (!line.empty())
                addListedPath(line);
        }
        if (lines.bad())
            return "cannot read the list " + EscapedName(list);
        return std::nullopt;
    }

    Sources take() { return std::move(sources_); }

private:
    // A listed "-" is a file of that name: standard input already holds the list.
    void addListedPath(const std::string& path) {
        if (path == kStandardInput)
            sources_.paths.push_back(path);
        else
            addPath(path);
    }

    void addFolder(const std::string& path) {
        FolderListing listing = FilesInFolder(path, [&](const auto& file) { return matches(file); });
        for (const std::filesystem::path& file : listing.files)
            sources_.paths.push_back(file.string());
        for (const FolderListing::Unreadable& folder : listing.unreadable)
            sources_.skipped.push_back({folder.folder.string(), "cannot be read: " + folder.reason});
    }

    bool matches(const std::filesystem::path& file) const {
        const std::string name = file.filename().string();
        for (const std::string& glob : rule_.include)
            if (::fnmatch(glob.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
                return true;
        return false;
    }

    // Copies standard input to a file, so that it is read as every source is (by its size, more
    // than once, on another thread); a failed copy skips it.
    void addStandardInput() {
        if (!sources_.standardInput) {
            auto copy = TemporaryFile::Create("quintarel-stdin-");
            if (!copy) {
                sources_.skipped.push_back({kStandardInput, "cannot be read: " + copy.error().message});
                return;
            }
            std::ofstream out(copy->path(), std::ios::binary);
            if (standardInput_.peek() != std::istream::traits_type::eof())
                out << standardInput_.rdbuf();
            out.close();
            if (!out || standardInput_.bad()) {
                sources_.skipped.push_back({kStandardInput, "cannot be read: the copy of standard input failed"});
                return;
            }
            sources_.standardInput = std::move(copy).value();
        }
        sources_.paths.push_back(sources_.standardInput->path().string());
    }

    const FolderRule& rule_;
    std::istream& standardInput_;
    Sources sources_;
};

} // namespace

std::string Sources::shownName(const std::string& path) const {
    return standardInput && path == standardInput->path().string() ? kStandardInput : path;
}

Expected<Sources, std::string> CollectSources(const std::vector<SourceArgument>& arguments, const FolderRule& rule,
                                              std::istream& standardInput) {
    Collector collector(rule, standardInput);
    for (const SourceArgument& argument : arguments) {
        if (!argument.isList)
            collector.addPath(argument.text);
        else if (auto problem = collector.addList(argument.text))
            return *problem;
    }
    return collector.take();
}

} // namespace quintarel::cli
