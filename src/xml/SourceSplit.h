#pragma once

// A big plain source cut into parts at row boundaries, so that each part can be read by a reader
// of its own: found by one pass over the bytes that follows the open elements without parsing.

#include "xml/RowPathSteps.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel::xml {

// The bytes [begin, end) of a source's content, read as a document of their own: the source's
// prologue, the start tags of the elements open at `begin` (outermost first), the bytes, and the end
// tags of the elements open at `end` (innermost first). The first part holds the prologue itself.
struct SourcePart {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::string openTags;
    std::string closeTags;
    std::string content; // the bytes themselves, when the file cannot give them again (compressed)
};

// Finds, part after part, where a source may be cut: at the start tag of a row (as the row path
// matches it) none of whose open ancestors may be a row, about every `partBytes` bytes.
class SourceSplitter {
public:
    // Nothing when the source is not one that may be cut: in an encoding that is not ASCII-compatible,
    // with a DTD outside itself or parameter entities, or not read up to its root. Compressed content
    // is decompressed as it is scanned (on `threads` where it can be) and held in the parts. An
    // element with more than `mostAttributes` attributes (the prologue's entity values included)
    // makes the source doubtful: the parts' readers then need not count them.
    static std::optional<SourceSplitter> Open(const std::filesystem::path& path, const RowPathSteps& rows,
                                              std::uint64_t partBytes, std::size_t mostAttributes,
                                              unsigned threads = 1);
    SourceSplitter(SourceSplitter&&) noexcept;
    SourceSplitter& operator=(SourceSplitter&&) noexcept;
    ~SourceSplitter();

    // The next part, in document order; nothing at the end of the source or once doubtful().
    std::optional<SourcePart> next();
    // Whether the bytes showed a structure the scan cannot vouch for (unbalanced or unclosed
    // markup, a second root, a declaration inside the root, too many attributes): the source is
    // then read whole.
    bool doubtful() const;
    // The bytes before the root's start tag: the XML declaration, the DOCTYPE with its internal subset.
    const std::string& prologue() const;
    // Whether the parts hold their bytes: the source is compressed.
    bool holdsParts() const;
    // The file's own bytes the scan read so far: the source's progress when the parts hold their bytes.
    std::uint64_t fileBytesRead() const;

private:
    struct Scan;
    explicit SourceSplitter(std::unique_ptr<Scan> scan);
    std::unique_ptr<Scan> scan_;
};

} // namespace quintarel::xml
