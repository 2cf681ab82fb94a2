/*
 * Counts a file's lines chunk by chunk and keeps sparse marks from which a reader can find a line
 * without starting at the top. BuildLineIndex hands each chunk to LineCounter, which carries an
 * unfinished line, a trailing CR and the lexer state over to the next chunk and writes marks and
 * totals into the LineIndex. The counter belongs to the building call alone, while the index's
 * marks and totals are shared and are touched only under its mutex. Chunks must come in file order
 * without gaps, and finish must follow the last one.
 */
#include "sources/LineIndex.h"

#include "common/ReadOnlyFile.h"
#include "common/Text.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace quintarel {
namespace {

// A line longer than this is lexed a piece at a time, so counting never holds more of it.
constexpr std::size_t kLexedWhole = 1 << 20;

// Reads lines piece by piece and counts them into the index, marking it as it goes.
class LineCounter {
public:
    LineCounter(LineIndex& index, std::uint64_t textStart)
        : index_(index), units_(index.units()), lineStart_(textStart), lastMark_(textStart) {}

    // Expects a non-empty chunk of whole code units: after a trailing CR its first unit is read
    // without a size check.
    void feed(std::string_view chunk, std::uint64_t chunkOffset) {
        const std::size_t width = units_.width;
        std::size_t at = 0;
        // The chunk before ended in CR. If this one starts with LF, the two are one break and the
        // line begins a unit later.
        if (afterCr_) {
            afterCr_ = false;
            if (units_.at(chunk.data()) == u'\n')
                at = width;
            beginLine(chunkOffset + at);
        }
        while (at < chunk.size()) {
            const std::size_t found = FindLineBreak(chunk.substr(at), units_);
            if (found == std::string_view::npos) {
                take(chunk.substr(at));
                break;
            }
            take(chunk.substr(at, found));
            endLine(chunkOffset + at + found);
            std::size_t next = at + found + width;
            if (units_.at(chunk.data() + at + found) == u'\r') {
                if (next == chunk.size()) {
                    afterCr_ = true; // a LF that may follow is in the next chunk
                    break;
                }
                if (units_.at(chunk.data() + next) == u'\n')
                    next += width;
            }
            beginLine(chunkOffset + next);
            at = next;
        }
        index_.update(lines_, longest_, false);
    }

    // Closes the last line, which has no break of its own. After a final break that line is empty
    // but still counts: "a" and LF make 2 lines.
    void finish(std::uint64_t end) {
        if (afterCr_)
            beginLine(end);
        endLine(end);
        index_.update(lines_, longest_, true);
    }

private:
    void take(std::string_view bytes) {
        if (inPieces_) {
            SkipLineBytes(bytes, units_, state_);
            return;
        }
        line_.append(bytes);
        // Past 1 MiB the gathered part is lexed and dropped, and the rest of the line goes
        // straight to the lexer, which carries on from state_.
        if (line_.size() > kLexedWhole) {
            SkipLineBytes(line_, units_, state_);
            line_.clear();
            inPieces_ = true;
        }
    }

    // Must run before beginLine, since a mark stores state_ as it stands after the whole previous
    // line. The length is in code units: a UTF-16 line from offset 100 to a break at 120 has 10.
    void endLine(std::uint64_t breakOffset) {
        SkipLineBytes(line_, units_, state_);
        line_.clear();
        inPieces_ = false;
        longest_ = std::max(longest_, (breakOffset - lineStart_) / units_.width);
    }

    void beginLine(std::uint64_t offset) {
        lineStart_ = offset;
        ++lines_;
        if (offset - lastMark_ >= LineIndex::kMarkSpacing) {
            index_.addMark({lines_ - 1, offset, state_});
            lastMark_ = offset;
        }
    }

    LineIndex& index_;
    const CodeUnits units_;
    std::uint64_t lineStart_;
    std::uint64_t lastMark_;
    std::uint64_t lines_ = 1;
    std::uint64_t longest_ = 0;
    XmlLexState state_ = XmlLexState::Content;
    std::string line_;
    bool inPieces_ = false;
    bool afterCr_ = false;
};

} // namespace

CodeUnits CodeUnits::Of(std::string_view encoding) {
    const std::string name = FoldedAscii(std::string(encoding));
    if (name == "UTF-16LE")
        return {2, false};
    if (name == "UTF-16BE")
        return {2, true};
    return {};
}

char16_t CodeUnits::at(const char* bytes) const {
    const auto byte = [&](std::size_t i) { return static_cast<char16_t>(static_cast<unsigned char>(bytes[i])); };
    if (width == 1)
        return byte(0);
    return bigEndian ? static_cast<char16_t>(byte(0) << 8 | byte(1)) : static_cast<char16_t>(byte(1) << 8 | byte(0));
}

std::size_t FindLineBreak(std::string_view bytes, CodeUnits units) {
    if (units.width == 1) {
        const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
        const std::size_t limit =
            lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) : bytes.size();
        // CR is sought only before the first LF. In "ab", CR, LF the LF is at 3 and the CR at 2
        // wins; without the limit, text with LF alone would be scanned to its end for every line.
        const void* cr = std::memchr(bytes.data(), '\r', limit);
        if (cr != nullptr)
            return static_cast<std::size_t>(static_cast<const char*>(cr) - bytes.data());
        return lf != nullptr ? limit : std::string_view::npos;
    }
    // Stepping by whole units keeps half of another character from passing for a break: U+010A
    // holds the byte 0A but is no LF.
    for (std::size_t at = 0; at + units.width <= bytes.size(); at += units.width) {
        const char16_t unit = units.at(bytes.data() + at);
        if (unit == u'\n' || unit == u'\r')
            return at;
    }
    return std::string_view::npos;
}

void SkipLineBytes(std::string_view bytes, CodeUnits units, XmlLexState& state) {
    if (units.width == 1) {
        SkipXmlLine(bytes, state);
        return;
    }
    std::u16string line(bytes.size() / units.width, u'\0');
    for (std::size_t i = 0; i < line.size(); ++i)
        line[i] = units.at(bytes.data() + i * units.width);
    SkipXmlLine(line, state);
}

LineIndex::LineIndex(CodeUnits units, std::uint64_t textStart) : units_(units), marks_{{0, textStart}} {}

std::uint64_t LineIndex::lineCount() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::uint64_t LineIndex::longestLine() const {
    std::lock_guard lock(mutex_);
    return longest_;
}

bool LineIndex::complete() const {
    std::lock_guard lock(mutex_);
    return complete_;
}

std::pair<LineMark, std::optional<LineMark>> LineIndex::marksAround(std::uint64_t line) const {
    std::lock_guard lock(mutex_);
    const auto after = std::upper_bound(marks_.begin(), marks_.end(), line,
                                        [](std::uint64_t l, const LineMark& m) { return l < m.line; });
    std::optional<LineMark> next;
    if (after != marks_.end())
        next = *after;
    return {*std::prev(after), next};
}

void LineIndex::addMark(const LineMark& mark) {
    std::lock_guard lock(mutex_);
    marks_.push_back(mark);
    // Marks arrive before the chunk's totals, so the count is raised here to keep every mark's
    // line below lineCount().
    lines_ = std::max(lines_, mark.line + 1);
}

void LineIndex::update(std::uint64_t lines, std::uint64_t longest, bool done) {
    std::lock_guard lock(mutex_);
    lines_ = lines;
    longest_ = longest;
    complete_ = done;
}

Status BuildLineIndex(const std::filesystem::path& path, LineIndex& index, std::stop_token stop, std::size_t chunkBytes,
                      const std::function<void()>& chunkCounted) {
    Expected<ReadOnlyFile> file = ReadOnlyFile::Open(path);
    if (!file)
        return std::move(file).error();
    const std::size_t width = index.units().width;
    // Rounds down to whole code units but never to zero: for UTF-16, 5 becomes 4 and 1 becomes 2.
    chunkBytes = std::max(width, chunkBytes / width * width);
    const std::uint64_t textStart = index.marksAround(0).first.offset;
    LineCounter counter(index, textStart);
    std::uint64_t offset = textStart;
    // Half a code unit at the end is not text.
    while (offset < file->size() && file->size() - offset >= width) {
        if (stop.stop_requested())
            return Error::of(Error::Kind::Cancelled, "Cancelled");
        std::string chunk = file->read(offset, chunkBytes);
        // A read that ends inside a code unit is cut back, and the odd byte is read again from the
        // new offset.
        chunk.resize(chunk.size() / width * width);
        // Bytes were still expected here, so going on with nothing would repeat the same read
        // forever.
        if (chunk.empty())
            return Error::of(Error::Kind::Unreadable, "The file could not be read to its end");
        counter.feed(chunk, offset);
        offset += chunk.size();
        if (chunkCounted)
            chunkCounted();
    }
    // Reached only when the whole text was counted. After a cancel or a failed read the index
    // keeps its counts so far but is not marked complete.
    counter.finish(offset);
    return {};
}

} // namespace quintarel
