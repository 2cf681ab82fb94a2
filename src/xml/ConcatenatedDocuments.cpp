/*
 * Cuts a stream of back-to-back XML documents into single ones. next() asks
 * DocumentBoundaries::find() for the end of the current document and reads another 64 KiB into the
 * pending buffer as long as it is unknown; then it cuts the document off, calls advance() with the
 * same length and carries the line count forward. find() remembers how far it has scanned, so
 * between calls to advance() the content may only grow at its end. name() and describe() speak of
 * the document last handed out.
 */
#include "xml/ConcatenatedDocuments.h"

#include "xml/ParserSetup.h"
#include "xml/SourceInput.h"

#include <algorithm>
#include <cstring>

namespace quintarel::xml {
namespace {

constexpr std::string_view kDeclaration = "<?xml";
constexpr std::string_view kCommentStart = "<!--";
constexpr std::string_view kCommentEnd = "-->";
constexpr std::string_view kCDataStart = "<![CDATA[";
constexpr std::string_view kCDataEnd = "]]>";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kReadSize = 1 << 16;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

std::size_t DocumentBoundaries::find(std::string_view content, bool ended) {
    // The longest mark looked for must be whole before it is judged, unless nothing follows.
    constexpr std::size_t kLongest = kCDataStart.size();
    // A byte order mark must not count as content, or the declaration right after it would look
    // like the start of a second document.
    if (scanned_ == 0 && content.starts_with(kByteOrderMark))
        scanned_ = kByteOrderMark.size();
    while (scanned_ < content.size()) {
        const std::string_view rest = content.substr(scanned_);
        if (state_ != State::Content) {
            const std::string_view end = state_ == State::Comment ? kCommentEnd : kCDataEnd;
            const std::size_t at = rest.find(end);
            if (at == std::string_view::npos) {
                // The end mark may begin in the last bytes.
                scanned_ = content.size() - std::min(content.size() - scanned_, end.size() - 1);
                return std::string_view::npos;
            }
            scanned_ += at + end.size();
            state_ = State::Content;
            continue;
        }
        if (rest[0] != '<') {
            seenContent_ = seenContent_ || !IsSpace(rest[0]);
            ++scanned_;
            continue;
        }
        if (rest.size() < kLongest && !ended)
            return std::string_view::npos;
        // The blank after the mark tells a declaration from "<?xml-stylesheet". Without earlier
        // content this is the current document's own declaration, not a boundary.
        if (rest.starts_with(kDeclaration) && rest.size() > kDeclaration.size() && IsSpace(rest[kDeclaration.size()]) &&
            seenContent_)
            return scanned_;
        seenContent_ = true;
        if (rest.starts_with(kCommentStart)) {
            state_ = State::Comment;
            scanned_ += kCommentStart.size();
        } else if (rest.starts_with(kCDataStart)) {
            state_ = State::CData;
            scanned_ += kCDataStart.size();
        } else {
            ++scanned_;
        }
    }
    // At the end of the source the remainder is a document only if it held more than white space.
    return ended && seenContent_ ? content.size() : std::string_view::npos;
}

void DocumentBoundaries::advance(std::size_t length) {
    // After a boundary is found scanned_ equals length, so scanning restarts at 0, on the new
    // document's own declaration.
    scanned_ -= std::min(scanned_, length);
    seenContent_ = false;
}

// input refers to the open file held by file, which is declared first and so destroyed after it.
struct ConcatenatedDocuments::Source {
    detail::SourceFile file;
    detail::SourceInput input;
    std::string pending; // read, not handed out yet: the next document's start
    bool ended = false;
    DocumentBoundaries boundaries;
    int number = 0;
    int firstLine = 1;
    int nextLine = 1;
};

ConcatenatedDocuments::ConcatenatedDocuments(std::unique_ptr<Source> source) : source_(std::move(source)) {}
// Defaulted here, where Source is complete, as the unique_ptr needs that to delete it.
ConcatenatedDocuments::~ConcatenatedDocuments() = default;
ConcatenatedDocuments::ConcatenatedDocuments(ConcatenatedDocuments&&) noexcept = default;
ConcatenatedDocuments& ConcatenatedDocuments::operator=(ConcatenatedDocuments&&) noexcept = default;

Expected<ConcatenatedDocuments, ParseFailure> ConcatenatedDocuments::Open(const std::filesystem::path& path,
                                                                          const ReadControl& control) {
    detail::EnsureLibraryReady();
    auto file = detail::OpenSource(path);
    if (!file)
        return std::move(file).error();
    auto source = std::make_unique<Source>();
    source->file = std::move(file).value();
    source->input = {source->file.get(), control};
    return ConcatenatedDocuments(std::move(source));
}

Expected<bool, ParseFailure> ConcatenatedDocuments::next(std::string& bytes) {
    Source& source = *source_;
    std::size_t end = std::string::npos;
    // Searching comes before reading because pending may already hold further whole documents.
    while ((end = source.boundaries.find(source.pending, source.ended)) == std::string::npos && !source.ended) {
        const std::size_t before = source.pending.size();
        source.pending.resize(before + kReadSize);
        const int count = detail::ReadFromSource(&source.input, source.pending.data() + before, kReadSize);
        // Shrinks the buffer to what was really read; a negative count, meaning failure, adds
        // nothing.
        source.pending.resize(before + static_cast<std::size_t>(std::max(count, 0)));
        if (count < 0) {
            if (auto damage = source.input.damage())
                return std::move(*damage);
            return ParseFailure{ParseFailure::Kind::Unreadable,
                                std::ferror(source.file.get()) ? "read error" : "cancelled", 0, 0};
        }
        // An empty read only sets the flag; find() then runs once more and may give the remainder
        // as the last document.
        source.ended = count == 0;
    }
    if (end == std::string::npos)
        return false;
    bytes.assign(source.pending, 0, end);
    source.pending.erase(0, end);
    source.boundaries.advance(end);
    ++source.number;
    source.firstLine = source.nextLine;
    source.nextLine += static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
    return true;
}

std::string ConcatenatedDocuments::describe(ParseFailure failure) const {
    if (failure.line > 0)
        failure.line += source_->firstLine - 1;
    return name() + ": " + failure.describe();
}

std::string ConcatenatedDocuments::name() const {
    return "document " + std::to_string(source_->number) + " (line " + std::to_string(source_->firstLine) + ")";
}

} // namespace quintarel::xml
