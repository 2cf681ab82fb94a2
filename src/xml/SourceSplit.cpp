#include "xml/SourceSplit.h"

#include "common/DecompressingReader.h"
#include "common/Text.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quintarel::xml {
namespace {

// A file mapped for reading whose pages behind the scan are given back, so that the scan's memory
// stays flat however big the file is; a page touched again is read again from the file.
class MappedFile {
public:
    static std::optional<MappedFile> Open(const std::filesystem::path& path) {
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            return std::nullopt;
        struct stat status {};
        void* data = MAP_FAILED;
        if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
            data = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
        ::close(descriptor);
        if (data == MAP_FAILED)
            return std::nullopt;
        ::madvise(data, static_cast<std::size_t>(status.st_size), MADV_SEQUENTIAL);
        return MappedFile(static_cast<const char*>(data), static_cast<std::size_t>(status.st_size));
    }
    MappedFile(MappedFile&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(other.size_), released_(other.released_) {}
    MappedFile& operator=(MappedFile&&) = delete;
    ~MappedFile() {
        if (data_ != nullptr)
            ::munmap(const_cast<char*>(data_), size_);
    }

    std::string_view bytes() const { return {data_, size_}; }

    // Gives back the pages before `offset`, a few megabytes at a time.
    void releaseBefore(std::size_t offset) {
        constexpr std::size_t kStep = std::size_t{16} << 20;
        if (offset < released_ + kStep)
            return;
        const std::size_t upTo = offset & ~(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) - 1);
        ::madvise(const_cast<char*>(data_) + released_, upTo - released_, MADV_DONTNEED);
        released_ = upTo;
    }

private:
    MappedFile(const char* data, std::size_t size) : data_(data), size_(size) {}

    const char* data_;
    std::size_t size_;
    std::size_t released_ = 0;
};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Encodings in which every ASCII byte is that character and no other character uses one.
bool IsAsciiCompatible(std::string_view name) {
    const std::string lower = LowerAscii(name);
    return lower == "utf-8" || lower == "utf8" || lower == "us-ascii" || lower == "ascii" || lower == "latin1" ||
           lower == "iso-latin-1" || lower.starts_with("iso-8859-") || lower.starts_with("windows-125") ||
           lower.starts_with("cp125");
}

// Whether the text at the start of the source (after a UTF-8 byte-order mark) is ASCII-compatible:
// it starts with '<' or white space, and its XML declaration, if any, names such an encoding.
bool StartsAsciiCompatible(std::string_view text) {
    if (text.empty() || (text.front() != '<' && !IsXmlBlank(text.front())))
        return false;
    if (!text.starts_with("<?xml") || text.size() < 6 || !IsXmlBlank(text[5]))
        return true;
    const std::string_view declaration = text.substr(0, text.find("?>"));
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return true;
    at = declaration.find_first_of("\"'", at);
    if (at == std::string_view::npos)
        return false;
    const std::size_t end = declaration.find(declaration[at], at + 1);
    return end != std::string_view::npos && IsAsciiCompatible(declaration.substr(at + 1, end - at - 1));
}

constexpr std::size_t kNone = std::string_view::npos;

} // namespace

struct SourceSplitter::Scan {
    struct OpenElement {
        std::size_t tag;    // its '<'
        std::size_t tagEnd; // past its '>'
    };

    Scan(MappedFile mapped, const RowPathSteps& rowPath, std::uint64_t bytesPerPart)
        : file(std::move(mapped)), rows(rowPath), partBytes(bytesPerPart), text(file.bytes()) {}

    MappedFile file;
    RowPathSteps rows;
    std::uint64_t partBytes;
    std::string_view text;
    std::string prologue;
    std::size_t at = 0;
    std::vector<OpenElement> open;
    std::vector<std::string_view> names; // of the open elements
    std::size_t partBegin = 0;
    std::string partOpenTags;
    bool rootClosed = false;
    bool doubtful = false;
    bool ended = false;

    // Past the first `end` at or after `from`, or kNone.
    std::size_t past(std::size_t from, std::string_view end) const {
        const void* found = ::memmem(text.data() + from, text.size() - from, end.data(), end.size());
        return found == nullptr ? kNone : static_cast<const char*>(found) - text.data() + end.size();
    }

    // The '>' that ends the markup at `from`, passing over quoted values, or kNone.
    std::size_t markupEnd(std::size_t from) const {
        const char* const end = text.data() + text.size();
        for (const char* next = text.data() + from; next < end; ++next) {
            if (*next == '>')
                return next - text.data();
            if (*next == '"' || *next == '\'') {
                // Values may be long: jumped over at once.
                next = static_cast<const char*>(std::memchr(next + 1, *next, end - next - 1));
                if (next == nullptr)
                    return kNone;
            }
        }
        return kNone;
    }

    std::size_t nameEnd(std::size_t from) const {
        std::size_t i = from;
        while (i < text.size() && !IsXmlBlank(text[i]) && text[i] != '/' && text[i] != '>')
            ++i;
        return i;
    }

    // Past a DOCTYPE starting at `from`; kNone when it names a DTD outside the source, uses
    // parameter entities (which may) or does not end.
    std::size_t pastDoctype(std::size_t from) const {
        std::size_t i = text.find_first_of("[>", from);
        if (i == kNone)
            return kNone;
        const std::string_view header = text.substr(from, i - from);
        if (header.find("SYSTEM") != kNone || header.find("PUBLIC") != kNone)
            return kNone;
        if (text[i] == '>')
            return i + 1;
        for (++i; i != kNone && i < text.size();) {
            const std::string_view rest = text.substr(i);
            if (rest.starts_with("<!--")) {
                i = past(i, "-->");
            } else if (rest.starts_with("<?")) {
                i = past(i, "?>");
            } else if (rest.front() == '<') {
                const std::size_t end = markupEnd(i);
                if (end == kNone)
                    return kNone;
                const std::string_view declaration = text.substr(i, end - i);
                if (declaration.find('%') != kNone || declaration.find("SYSTEM") != kNone ||
                    declaration.find("PUBLIC") != kNone)
                    return kNone;
                i = end + 1;
            } else if (rest.front() == ']') {
                const std::size_t end = text.find_first_not_of(" \t\r\n", i + 1);
                return end != kNone && text[end] == '>' ? end + 1 : kNone;
            } else if (rest.front() == '%') {
                return kNone;
            } else {
                ++i;
            }
        }
        return kNone;
    }

    // Reads up to the root's start tag, keeping what comes before it as the prologue.
    bool readPrologue() {
        while (true) {
            at = text.find('<', at);
            if (at == kNone || at + 1 >= text.size())
                return false;
            const std::string_view rest = text.substr(at);
            if (rest.starts_with("<?"))
                at = past(at, "?>");
            else if (rest.starts_with("<!--"))
                at = past(at, "-->");
            else if (rest.starts_with("<!DOCTYPE"))
                at = pastDoctype(at + 9);
            else if (rest[1] == '!' || rest[1] == '/')
                return false;
            else
                break;
            if (at == kNone)
                return false;
        }
        prologue = text.substr(0, at);
        return true;
    }

    std::string openTags() const {
        std::string tags;
        for (const OpenElement& element : open)
            tags.append(text.substr(element.tag, element.tagEnd - element.tag));
        return tags;
    }

    std::string closeTags() const {
        std::string tags;
        for (auto name = names.rbegin(); name != names.rend(); ++name)
            tags.append("</").append(*name).append(">");
        return tags;
    }

    // Whether a part may start at the start tag of `name`, a child of the open elements.
    bool splitsAt(std::string_view name) {
        for (std::string_view ancestor : names)
            if (rows.mayBeRow(ancestor))
                return false;
        names.push_back(name);
        const bool row = rows.matches(names);
        names.pop_back();
        return row;
    }

    bool fail() {
        doubtful = true;
        return false;
    }

    // Steps over the markup at `tag`. Returns false when the source is doubtful.
    bool stepOver(std::size_t tag) {
        const char kind = text[tag + 1];
        if (kind == '/') {
            const std::size_t end = nameEnd(tag + 2);
            const std::size_t close = text.find_first_not_of(" \t\r\n", end);
            if (names.empty() || text.substr(tag + 2, end - tag - 2) != names.back() || close == kNone ||
                text[close] != '>')
                return fail();
            names.pop_back();
            open.pop_back();
            rootClosed = open.empty();
            at = close + 1;
        } else if (kind == '?') {
            at = past(tag, "?>");
        } else if (text.substr(tag).starts_with("<!--")) {
            at = past(tag, "-->");
        } else if (text.substr(tag).starts_with("<![CDATA[") && !open.empty()) {
            at = past(tag, "]]>");
        } else {
            const std::size_t end = nameEnd(tag + 1);
            const std::size_t close = markupEnd(end);
            if (kind == '!' || rootClosed || end == tag + 1 || close == kNone)
                return fail();
            if (text[close - 1] != '/') {
                open.push_back({tag, close + 1});
                names.push_back(text.substr(tag + 1, end - tag - 1));
            }
            at = close + 1;
        }
        return at != kNone || fail();
    }

    std::optional<SourcePart> next() {
        while (!ended && !doubtful) {
            file.releaseBefore(at);
            const void* found = std::memchr(text.data() + at, '<', text.size() - at);
            if (found == nullptr)
                return finish();
            const std::size_t tag = static_cast<const char*>(found) - text.data();
            if (tag + 1 >= text.size()) {
                doubtful = true;
                break;
            }
            const char kind = text[tag + 1];
            if (kind != '/' && kind != '!' && kind != '?' && !open.empty() && tag - partBegin >= partBytes &&
                splitsAt(text.substr(tag + 1, nameEnd(tag + 1) - tag - 1))) {
                SourcePart part{partBegin, tag, std::exchange(partOpenTags, openTags()), closeTags()};
                partBegin = tag;
                at = tag;
                return part;
            }
            if (!stepOver(tag))
                break;
        }
        return std::nullopt;
    }

    std::optional<SourcePart> finish() {
        ended = true;
        if (!rootClosed) {
            doubtful = true;
            return std::nullopt;
        }
        return SourcePart{partBegin, text.size(), std::move(partOpenTags), {}};
    }
};

std::optional<SourceSplitter> SourceSplitter::Open(const std::filesystem::path& path, const RowPathSteps& rows,
                                                   std::uint64_t partBytes) {
    auto file = MappedFile::Open(path);
    if (!file)
        return std::nullopt;
    std::string_view text = file->bytes();
    if (DecompressingReader::IsCompressed(text.data(), text.size()))
        return std::nullopt;
    if (!StartsAsciiCompatible(text.starts_with(kUtf8Bom) ? text.substr(kUtf8Bom.size()) : text))
        return std::nullopt;
    auto scan = std::unique_ptr<Scan>(new Scan(std::move(*file), rows, partBytes));
    if (text.starts_with(kUtf8Bom))
        scan->at = kUtf8Bom.size();
    if (!scan->readPrologue())
        return std::nullopt;
    return SourceSplitter(std::move(scan));
}

SourceSplitter::SourceSplitter(std::unique_ptr<Scan> scan) : scan_(std::move(scan)) {}
SourceSplitter::SourceSplitter(SourceSplitter&&) noexcept = default;
SourceSplitter& SourceSplitter::operator=(SourceSplitter&&) noexcept = default;
SourceSplitter::~SourceSplitter() = default;

std::optional<SourcePart> SourceSplitter::next() {
    return scan_->next();
}

bool SourceSplitter::doubtful() const {
    return scan_->doubtful;
}

const std::string& SourceSplitter::prologue() const {
    return scan_->prologue;
}

} // namespace quintarel::xml
