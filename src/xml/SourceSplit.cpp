#include "xml/SourceSplit.h"

#include "common/DecompressingReader.h"
#include "common/Text.h"
#include "xml/AttributeCounter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quintarel::xml {
namespace {

// The source's content, read in order a piece at a time: a file that shrinks while it is read only
// ends early, where a mapping of it would fault. Compressed content is decompressed.
class ContentReader {
public:
    static std::optional<ContentReader> Open(const std::filesystem::path& path, unsigned threads) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rbe"), std::fclose);
        struct stat status {};
        if (!file || ::fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0)
            return std::nullopt;
        char first[8];
        const ssize_t count = ::pread(fileno(file.get()), first, sizeof first, 0);
        const bool compressed = count > 0 && DecompressingReader::IsCompressed(first, static_cast<std::size_t>(count));
        return ContentReader(std::move(file), threads, compressed);
    }

    // Up to `length` bytes: the count, 0 at the end, -1 on an error or damaged data.
    long read(char* buffer, std::size_t length) { return content_->read(buffer, length); }
    bool compressed() const { return compressed_; }
    std::uint64_t fileBytesRead() const { return content_->fileBytesRead(); }

private:
    ContentReader(std::unique_ptr<std::FILE, int (*)(std::FILE*)> file, unsigned threads, bool compressed)
        : file_(std::move(file)), content_(std::make_unique<DecompressingReader>(file_.get(), threads)),
          compressed_(compressed) {}

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    std::unique_ptr<DecompressingReader> content_;
    bool compressed_;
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
        std::size_t nameLength;
        std::string kept; // its start tag, once the window let it go
    };

    // The content is read this much at a time, and let go of behind the scan as much at a time.
    static constexpr std::size_t kStep = std::size_t{1} << 20;
    // Compressed content of a part that finds no cut for this long is not held further: the source
    // is read on one thread.
    static constexpr std::size_t kMostHeld = std::size_t{64} << 20;

    Scan(ContentReader content, const RowPathSteps& rowPath, std::uint64_t bytesPerPart, std::size_t attributes)
        : reader(std::move(content)), rows(rowPath), partBytes(bytesPerPart), mostAttributes(attributes) {}

    ContentReader reader;
    RowPathSteps rows;
    std::uint64_t partBytes;
    std::size_t mostAttributes;
    std::string window; // the content from `base` that was read and is still needed
    std::size_t base = 0;
    bool contentEnded = false;
    std::string prologue;
    std::size_t at = 0;
    std::vector<OpenElement> open;
    // splitsAt()'s, kept: it is asked at every start tag once a part is big enough, until one cuts.
    std::vector<std::string_view> names;
    std::size_t partBegin = 0;
    std::string partOpenTags;
    bool rootClosed = false;
    bool doubtful = false;
    bool ended = false;

    std::size_t windowEnd() const { return base + window.size(); }

    // Reads more of the content onto the window; false at its end. An error ends it too: the
    // source then looks cut short, so it is doubtful.
    bool more() {
        if (contentEnded)
            return false;
        const std::size_t had = window.size();
        window.resize(had + kStep);
        const long count = reader.read(window.data() + had, kStep);
        window.resize(had + static_cast<std::size_t>(std::max(count, 0L)));
        contentEnded = count <= 0;
        return !contentEnded;
    }

    // Whether the content reaches `offset`, reading on as needed.
    bool has(std::size_t offset) {
        while (offset >= windowEnd())
            if (!more())
                return false;
        return true;
    }

    // The byte at an offset has() vouched for.
    char byteAt(std::size_t offset) const { return window[offset - base]; }

    // The bytes [from, to), valid until the window changes.
    std::string_view bytes(std::size_t from, std::size_t to) const {
        return std::string_view(window).substr(from - base, to - from);
    }

    bool startsWith(std::size_t offset, std::string_view text) {
        return has(offset + text.size() - 1) && bytes(offset, offset + text.size()) == text;
    }

    // The first `c` at or after `from`, or kNone.
    std::size_t find(std::size_t from, char c) {
        while (true) {
            if (from < windowEnd()) {
                const void* found = std::memchr(window.data() + (from - base), c, windowEnd() - from);
                if (found != nullptr)
                    return static_cast<const char*>(found) - window.data() + base;
                from = windowEnd();
            }
            if (!more())
                return kNone;
        }
    }

    // Past the first `end` at or after `from`, or kNone.
    std::size_t past(std::size_t from, std::string_view end) {
        while (true) {
            if (from < windowEnd()) {
                const void* found = ::memmem(window.data() + (from - base), windowEnd() - from, end.data(), end.size());
                if (found != nullptr)
                    return static_cast<const char*>(found) - window.data() + base + end.size();
                from = std::max(from, windowEnd() - std::min(windowEnd(), end.size() - 1));
            }
            if (!more())
                return kNone;
        }
    }

    // The next byte at or after `from` for which `stops` holds, or the content's end.
    template <typename Stops> std::size_t findIf(std::size_t from, Stops stops) {
        while (has(from)) {
            // Tags are short and dense: looked at in the window directly, read on only at its end.
            const char* const begin = window.data() + (from - base);
            const char* const end = window.data() + window.size();
            const char* found = std::find_if(begin, end, stops);
            from += static_cast<std::size_t>(found - begin);
            if (found != end)
                return from;
        }
        return from;
    }

    // The '>' that ends the markup at `from`, passing over quoted values, or kNone; `equals` counts the
    // '=' outside them: the attributes of a start tag.
    std::size_t markupEnd(std::size_t from, std::size_t& equals) {
        for (std::size_t next = from;;) {
            next = findIf(next, [](char c) { return c == '>' || c == '=' || c == '"' || c == '\''; });
            if (!has(next))
                return kNone;
            const char c = byteAt(next);
            if (c == '>')
                return next;
            if (c == '=') {
                ++equals;
            } else {
                // Values may be long: jumped over at once.
                next = find(next + 1, c);
                if (next == kNone)
                    return kNone;
            }
            ++next;
        }
    }

    std::size_t markupEnd(std::size_t from) {
        std::size_t equals = 0;
        return markupEnd(from, equals);
    }

    std::size_t nameEnd(std::size_t from) {
        return findIf(from, [](char c) { return IsXmlBlank(c) || c == '/' || c == '>'; });
    }

    // The first byte at or after `from` that is not blank, or kNone.
    std::size_t blankEnd(std::size_t from) {
        std::size_t i = from;
        while (has(i) && IsXmlBlank(byteAt(i)))
            ++i;
        return has(i) ? i : kNone;
    }

    // Past a DOCTYPE whose name starts at `from`; kNone when it names a DTD outside the source,
    // uses parameter entities (which may) or does not end.
    std::size_t pastDoctype(std::size_t from) {
        std::size_t i = from;
        while (has(i) && byteAt(i) != '[' && byteAt(i) != '>')
            ++i;
        if (!has(i))
            return kNone;
        const std::string_view header = bytes(from, i);
        if (header.find("SYSTEM") != kNone || header.find("PUBLIC") != kNone)
            return kNone;
        if (byteAt(i) == '>')
            return i + 1;
        for (++i; i != kNone && has(i);) {
            if (startsWith(i, "<!--")) {
                i = past(i, "-->");
            } else if (startsWith(i, "<?")) {
                i = past(i, "?>");
            } else if (byteAt(i) == '<') {
                const std::size_t end = markupEnd(i);
                if (end == kNone)
                    return kNone;
                const std::string_view declaration = bytes(i, end);
                if (declaration.find('%') != kNone || declaration.find("SYSTEM") != kNone ||
                    declaration.find("PUBLIC") != kNone)
                    return kNone;
                i = end + 1;
            } else if (byteAt(i) == ']') {
                const std::size_t end = blankEnd(i + 1);
                return end != kNone && byteAt(end) == '>' ? end + 1 : kNone;
            } else if (byteAt(i) == '%') {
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
            at = find(at, '<');
            if (at == kNone || !has(at + 1))
                return false;
            if (startsWith(at, "<?"))
                at = past(at, "?>");
            else if (startsWith(at, "<!--"))
                at = past(at, "-->");
            else if (startsWith(at, "<!DOCTYPE"))
                at = pastDoctype(at + 9);
            else if (byteAt(at + 1) == '!' || byteAt(at + 1) == '/')
                return false;
            else
                break;
            if (at == kNone)
                return false;
        }
        prologue = bytes(base, at);
        return true;
    }

    std::string_view startTag(const OpenElement& element) const {
        return element.kept.empty() ? bytes(element.tag, element.tagEnd) : std::string_view(element.kept);
    }

    std::string_view name(const OpenElement& element) const { return startTag(element).substr(1, element.nameLength); }

    std::string openTags() const {
        std::string tags;
        for (const OpenElement& element : open)
            tags.append(startTag(element));
        return tags;
    }

    std::string closeTags() const {
        std::string tags;
        for (auto element = open.rbegin(); element != open.rend(); ++element)
            tags.append("</").append(name(*element)).append(">");
        return tags;
    }

    // Whether a part may start at the start tag of `child`, a child of the open elements.
    bool splitsAt(std::string_view child) {
        names.clear();
        for (const OpenElement& element : open) {
            names.push_back(name(element));
            if (rows.mayBeRow(names.back()))
                return false;
        }
        names.push_back(child);
        return rows.matches(names);
    }

    // Lets go of the content behind the scan, a step at a time: the parts' readers read their bytes
    // from the file again, unless it is compressed (then the part under way keeps its bytes). The open
    // elements' start tags are kept. False when a part would hold too much.
    bool letGoBehind() {
        const std::size_t keepFrom = reader.compressed() ? partBegin : at;
        if (at - partBegin > kMostHeld && reader.compressed())
            return false;
        if (keepFrom - base < kStep)
            return true;
        for (OpenElement& element : open)
            if (element.kept.empty() && element.tag < keepFrom)
                element.kept = bytes(element.tag, element.tagEnd);
        window.erase(0, keepFrom - base);
        base = keepFrom;
        return true;
    }

    // The bytes of the part [partBegin, end) if the parts hold theirs.
    std::string partContent(std::size_t end) const {
        return reader.compressed() ? std::string(bytes(partBegin, end)) : std::string();
    }

    bool fail() {
        doubtful = true;
        return false;
    }

    // Steps over the markup at `tag`. Returns false when the source is doubtful.
    bool stepOver(std::size_t tag) {
        const char kind = byteAt(tag + 1);
        if (kind == '/') {
            const std::size_t end = nameEnd(tag + 2);
            const std::size_t close = blankEnd(end);
            if (open.empty() || close == kNone || byteAt(close) != '>' || bytes(tag + 2, end) != name(open.back()))
                return fail();
            open.pop_back();
            rootClosed = open.empty();
            at = close + 1;
        } else if (kind == '?') {
            at = past(tag, "?>");
        } else if (kind == '!' && startsWith(tag, "<!--")) {
            at = past(tag, "-->");
        } else if (kind == '!' && !open.empty() && startsWith(tag, "<![CDATA[")) {
            at = past(tag, "]]>");
        } else {
            const std::size_t end = nameEnd(tag + 1);
            std::size_t attributes = 0;
            const std::size_t close = markupEnd(end, attributes);
            // Too many attributes are refused on one thread, before the parser would spend the square
            // of their number: the parts' readers count none.
            if (kind == '!' || rootClosed || end == tag + 1 || close == kNone || attributes > mostAttributes)
                return fail();
            if (byteAt(close - 1) != '/')
                open.push_back({tag, close + 1, end - tag - 1, {}});
            at = close + 1;
        }
        return at != kNone || fail();
    }

    std::optional<SourcePart> next() {
        while (!ended && !doubtful) {
            if (!letGoBehind()) {
                doubtful = true;
                break;
            }
            const std::size_t tag = find(at, '<');
            if (tag == kNone)
                return finish();
            if (!has(tag + 1)) {
                doubtful = true;
                break;
            }
            const char kind = byteAt(tag + 1);
            if (kind != '/' && kind != '!' && kind != '?' && !open.empty() && tag - partBegin >= partBytes &&
                splitsAt(bytes(tag + 1, nameEnd(tag + 1)))) {
                SourcePart part{partBegin, tag, std::exchange(partOpenTags, openTags()), closeTags(), partContent(tag)};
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
        return SourcePart{partBegin, windowEnd(), std::move(partOpenTags), {}, partContent(windowEnd())};
    }
};

std::optional<SourceSplitter> SourceSplitter::Open(const std::filesystem::path& path, const RowPathSteps& rows,
                                                   std::uint64_t partBytes, std::size_t mostAttributes,
                                                   unsigned threads) {
    auto reader = ContentReader::Open(path, threads);
    if (!reader)
        return std::nullopt;
    auto scan = std::unique_ptr<Scan>(new Scan(std::move(*reader), rows, partBytes, mostAttributes));
    scan->more();
    const std::string_view text = scan->window;
    if (!StartsAsciiCompatible(text.starts_with(kUtf8Bom) ? text.substr(kUtf8Bom.size()) : text))
        return std::nullopt;
    if (text.starts_with(kUtf8Bom))
        scan->at = kUtf8Bom.size();
    // Entity values in the internal subset may hold start tags, which the parts would parse too.
    detail::AttributeCounter prologueAttributes(mostAttributes);
    if (!scan->readPrologue() || !prologueAttributes.feed(scan->prologue.data(), scan->prologue.size()))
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

bool SourceSplitter::holdsParts() const {
    return scan_->reader.compressed();
}

std::uint64_t SourceSplitter::fileBytesRead() const {
    return scan_->reader.fileBytesRead();
}

} // namespace quintarel::xml
