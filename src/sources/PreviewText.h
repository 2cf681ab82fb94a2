#pragma once

#include "common/Expected.h"
#include "common/ReadOnlyFile.h"
#include "sources/LineIndex.h"
#include "xml/XmlDocument.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace quintarel {

// One line of a previewed file, decoded, with the colouring lexer's state where its text begins.
struct PreviewLine {
    std::string text;              // UTF-8
    std::uint64_t firstColumn = 0; // where `text` begins in the line: 0 unless the line is long
    XmlLexState state = XmlLexState::Content;
};

// A text file read a few lines at a time at any place through its index of line starts, which
// BuildLineIndex fills in the background; lines are readable while it does. A call reads only the
// lines it returns and less than LineIndex::kMarkSpacing bytes before them, and of a line longer
// than that only the columns asked for plus as much again before them: there the lexer starts
// afresh (outside any markup) unless the line's start is that near, so a construct that began
// further back in the same line may be coloured wrongly.
class PreviewText {
public:
    static constexpr std::uint64_t kAllColumns = std::numeric_limits<std::uint64_t>::max();

    // Opens the file, decoded by its byte-order mark and declaration as the parser decodes it, or as
    // UTF-8, or as a browser decides for an HTML page (by its first megabyte); fails with why it
    // cannot be opened.
    static Expected<std::shared_ptr<PreviewText>> Open(const std::filesystem::path& path, xml::Decoding decoding);

    const std::filesystem::path& path() const { return path_; }
    LineIndex& index() { return index_; }
    const LineIndex& index() const { return index_; }

    // The lines from `first` (0-based), at most `count` of them and only those counted so far. Of a
    // long line, the code units from `fromColumn` on, `columns` of them, and some before.
    std::vector<PreviewLine> lines(std::uint64_t first, std::uint64_t count, std::uint64_t fromColumn = 0,
                                   std::uint64_t columns = kAllColumns) const;

private:
    PreviewText(std::filesystem::path path, ReadOnlyFile file, std::string encoding, CodeUnits units,
                std::uint64_t textStart);

    // Where a line that runs up to the next line's start at `nextStart` ends.
    std::uint64_t beforeBreak(std::uint64_t nextStart) const;
    PreviewLine stretch(std::uint64_t start, std::uint64_t end, XmlLexState state, std::uint64_t fromColumn,
                        std::uint64_t columns) const;
    std::string decoded(std::string_view bytes) const;

    std::filesystem::path path_;
    ReadOnlyFile file_;
    std::string encoding_;
    LineIndex index_;
};

} // namespace quintarel
