/*
 * Turns a range of line numbers into decoded text by jumping to an index mark and scanning forward
 * from it for line breaks. Opening settles the encoding, whose code unit width and text start go
 * to the index. lines() walks the file through a ByteWindow and carries the lexer state along; a
 * line with no break within one mark spacing goes to stretch(), which reads just the wanted
 * columns. Offsets count bytes, while columns count code units.
 */
#include "sources/PreviewText.h"

#include "common/HtmlEncoding.h"
#include "common/TextDecoder.h"
#include "common/Utf8.h"

#include <algorithm>

namespace quintarel {
namespace {

constexpr std::uint64_t kSpacing = LineIndex::kMarkSpacing;
// How much of a page tells the preview whether it is UTF-8: the run judges all of it, so a larger
// page that is UTF-8 only this far shows its later bytes as U+FFFD here, and as windows-1252 in a run.
constexpr std::size_t kSniffedBytes = 1 << 20;

// The file's bytes from a place that moves forward, read a few marks' spacing at a time.
class ByteWindow {
public:
    ByteWindow(const ReadOnlyFile& file, std::size_t width) : file_(file), width_(width) {}

    // Up to `count` bytes from `offset`, fewer only at the end of the file; whole code units.
    std::string_view at(std::uint64_t offset, std::size_t count) {
        // The window is read anew when the offset lies before it, or when the request runs past
        // its end and the file goes on. The returned view points into bytes_, so a later call that
        // refills the window invalidates it.
        const std::uint64_t end = start_ + bytes_.size();
        if (offset < start_ || (offset + count > end && end < file_.size())) {
            bytes_ = file_.read(offset, std::max<std::size_t>(count, 4 * kSpacing));
            start_ = offset;
        }
        std::string_view view(bytes_);
        // Clamping makes an offset past the end give an empty view where substr would throw.
        view = view.substr(std::min<std::uint64_t>(offset - start_, view.size()), count);
        // A split code unit at the end is dropped: 5 bytes at width 2 give 4.
        return view.substr(0, view.size() / width_ * width_);
    }

private:
    const ReadOnlyFile& file_;
    const std::size_t width_;
    std::string bytes_;
    std::uint64_t start_ = 0;
};

} // namespace

PreviewText::PreviewText(std::filesystem::path path, ReadOnlyFile file, std::string encoding, CodeUnits units,
                         std::uint64_t textStart)
    : path_(std::move(path)), file_(std::move(file)), encoding_(std::move(encoding)), index_(units, textStart) {}

Expected<std::shared_ptr<PreviewText>> PreviewText::Open(const std::filesystem::path& path, xml::Decoding decoding) {
    Expected<ReadOnlyFile> file = ReadOnlyFile::Open(path);
    if (!file)
        return std::move(file).error();
    const DetectedEncoding encoding =
        decoding == xml::Decoding::Utf8 ? DetectedEncoding{"UTF-8", 0}
        : decoding == xml::Decoding::Html
            ? SniffHtmlEncoding(file->read(0, kSniffedBytes), file->size() <= kSniffedBytes)
            : DetectXmlEncoding(file->read(0, 512));
    // The constructor is private, so make_shared could not reach it.
    return std::shared_ptr<PreviewText>(new PreviewText(path, std::move(file).value(), encoding.name,
                                                        CodeUnits::Of(encoding.name), encoding.byteOrderMark));
}

std::vector<PreviewLine> PreviewText::lines(std::uint64_t first, std::uint64_t count, std::uint64_t fromColumn,
                                            std::uint64_t columns) const {
    std::vector<PreviewLine> found;
    const std::uint64_t total = index_.lineCount();
    if (first >= total)
        return found;
    // Clamping before adding keeps a huge count from overflowing: with 10 lines counted, first 8
    // and count 5 give last 10.
    const std::uint64_t last = first + std::min(count, total - first);
    const CodeUnits units = index_.units();
    const std::size_t width = units.width;
    ByteWindow window(file_, width);
    auto [mark, next] = index_.marksAround(first);
    std::uint64_t line = mark.line;
    std::uint64_t offset = mark.offset;
    XmlLexState state = mark.state;
    while (line < last) {
        const std::string_view bytes = window.at(offset, kSpacing);
        const std::size_t lineEnd = FindLineBreak(bytes, units);
        if (lineEnd != std::string_view::npos) {
            const std::string_view text = bytes.substr(0, lineEnd);
            // Lines between the mark and `first` are lexed just for their state. A line is stored
            // before the lexer moves over it, because it needs the state at its start.
            if (line >= first)
                found.push_back({decoded(text), 0, state});
            SkipLineBytes(text, units, state);
            offset += lineEnd + width;
            if (units.at(bytes.data() + lineEnd) == u'\r') {
                // The LF of a CR LF may lie beyond `bytes`, so it is asked for separately. This
                // call can refill the window, after which `bytes` must not be used.
                const std::string_view following = window.at(offset, width);
                if (!following.empty() && units.at(following.data()) == u'\n')
                    offset += width;
            }
            ++line;
            continue;
        }
        // No break this near: the file ends here, or this is the last line before the next mark.
        std::uint64_t end = offset + bytes.size();
        // A view shorter than the spacing means the file ended, and `end` already stands there. A
        // full one is a long line: it ends before the next mark's break, or at the file's last
        // whole code unit once the index is complete. While counting still goes on, only this
        // window's worth is taken.
        if (bytes.size() == kSpacing && next)
            end = beforeBreak(next->offset);
        else if (bytes.size() == kSpacing && index_.complete())
            end = offset + (file_.size() - offset) / width * width;
        if (line >= first)
            found.push_back(stretch(offset, end, state, fromColumn, columns));
        if (!next)
            break;
        line = next->line;
        offset = next->offset;
        // The long line was not lexed through, so the state after it comes from the mark.
        state = next->state;
        std::tie(mark, next) = index_.marksAround(line);
    }
    return found;
}

// With one-byte units and the next line at 100, CR LF at 98 and 99 gives 98, and a lone LF at 99
// gives 99. At least two code units must precede `nextStart`; the caller has just passed a full
// window without a break.
std::uint64_t PreviewText::beforeBreak(std::uint64_t nextStart) const {
    const std::size_t width = index_.units().width;
    const std::string bytes = file_.read(nextStart - 2 * width, 2 * width);
    const CodeUnits units = index_.units();
    const bool crLf =
        bytes.size() == 2 * width && units.at(bytes.data()) == u'\r' && units.at(bytes.data() + width) == u'\n';
    return nextStart - (crLf ? 2 : 1) * width;
}

PreviewLine PreviewText::stretch(std::uint64_t start, std::uint64_t end, XmlLexState state, std::uint64_t fromColumn,
                                 std::uint64_t columns) const {
    const std::uint64_t width = index_.units().width;
    // Columns are clamped in code units before they are multiplied, so kAllColumns cannot
    // overflow. At width 2, a line from 100 to 300 has 100 columns, and fromColumn 500 gives 300,
    // its end.
    const std::uint64_t from = start + std::min(fromColumn, (end - start) / width) * width;
    const std::uint64_t to = from + std::min(columns, (end - from) / width) * width;
    std::uint64_t begin = from - std::min(from - start, kSpacing);
    std::string bytes = file_.read(begin, static_cast<std::size_t>(to - begin));
    if (begin > start) {
        state = XmlLexState::Content;
        if (width == 1 && encoding_ == "UTF-8") {
            // Start at a whole character.
            std::size_t skip = 0;
            // A UTF-8 character has at most three bytes after its first, so three skips are enough
            // even where the bytes are broken.
            while (skip < bytes.size() && skip < 3 && !StartsCharacter(bytes[skip]))
                ++skip;
            bytes.erase(0, skip);
            begin += skip;
        }
    }
    return {decoded(bytes), (begin - start) / width, state};
}

std::string PreviewText::decoded(std::string_view bytes) const {
    TextDecoder decoder(encoding_);
    return decoder.decode(bytes, true);
}

} // namespace quintarel
