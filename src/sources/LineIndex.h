#pragma once

#include "common/Expected.h"
#include "sources/XmlLexer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string_view>
#include <utility>
#include <vector>

namespace quintarel {

// How an encoding lays its characters out in bytes, as far as lines and markup need: line breaks
// and markup are ASCII characters, which are single bytes or UTF-16 code units.
struct CodeUnits {
    std::size_t width = 1; // bytes per code unit: 2 for UTF-16, 1 for UTF-8 and the code pages
    bool bigEndian = false;

    // The layout of an iconv encoding name.
    static CodeUnits Of(std::string_view encoding);
    // The code unit whose `width` bytes start at `bytes`.
    char16_t at(const char* bytes) const;
};

// Where the first CR or LF of `bytes` (whole code units) begins, or npos.
std::size_t FindLineBreak(std::string_view bytes, CodeUnits units);

// Moves the colouring lexer's state over one line as the file holds it (whole code units).
void SkipLineBytes(std::string_view bytes, CodeUnits units, XmlLexState& state);

// A place where a line begins, with the colouring lexer's state there.
struct LineMark {
    std::uint64_t line = 0;
    std::uint64_t offset = 0;
    XmlLexState state = XmlLexState::Content;
};

// The lines of a file, counted in the background while the window reads them. A mark is kept only
// where a line begins at least kMarkSpacing bytes after the previous mark, so the index is a small
// fraction of the file, and a line is found by reading forward from the mark before it: less than
// kMarkSpacing bytes, since a line that runs past that is the last one before the next mark.
class LineIndex {
public:
    static constexpr std::uint64_t kMarkSpacing = 64 * 1024;

    // An index of one line starting at `textStart` (after a byte-order mark), until it is built.
    LineIndex(CodeUnits units, std::uint64_t textStart);

    CodeUnits units() const { return units_; }
    // Lines counted so far, at least one: one more than the line breaks found.
    std::uint64_t lineCount() const;
    // Code units of the longest line counted so far.
    std::uint64_t longestLine() const;
    // Whether every line of the file has been counted.
    bool complete() const;
    // The last mark at or before `line`, and the one after it when the index has reached it.
    std::pair<LineMark, std::optional<LineMark>> marksAround(std::uint64_t line) const;

    // For the builder: a line begins at `mark`, counted with the lines before it.
    void addMark(const LineMark& mark);
    // For the builder: the lines counted and the longest one so far; `done` when the file has ended.
    void update(std::uint64_t lines, std::uint64_t longest, bool done);

private:
    const CodeUnits units_;
    mutable std::mutex mutex_;
    std::vector<LineMark> marks_;
    std::uint64_t lines_ = 1;
    std::uint64_t longest_ = 0;
    bool complete_ = false;
};

// Counts the lines of the file at `path` into `index`, reading `chunkBytes` at a time, and fails
// when the file cannot be read or `stop` is requested. `chunkCounted`, when set, is called after each
// chunk: tests look at the index there while it grows.
Status BuildLineIndex(const std::filesystem::path& path, LineIndex& index, std::stop_token stop,
                      std::size_t chunkBytes = 1 << 20, const std::function<void()>& chunkCounted = {});

} // namespace quintarel
