/*
 * Feeds a parser one part of a source from several pieces in order: held texts, file blocks, then
 * the end tags. Each call serves from a single piece, so a count below the requested length is
 * normal, and zero comes only when all pieces are spent.
 */
#include "xml/PartInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace quintarel::xml::detail {

// A part that begins at offset 0 gets no separate prologue. Held content puts fileAt_ at the end,
// so the file is never read.
PartInput::PartInput(int descriptor, std::string_view prologue, const SourcePart& part, ReadControl control)
    : descriptor_(descriptor), before_{part.begin == 0 ? std::string_view() : prologue, part.openTags, part.content},
      fileAt_(part.content.empty() ? part.begin : part.end), fileEnd_(part.end), after_(part.closeTags),
      control_(std::move(control)) {}

std::optional<ParseFailure> PartInput::damage() const {
    return readError_;
}

int PartInput::Read(void* input, char* buffer, int length) {
    return static_cast<PartInput*>(input)->read(buffer, static_cast<std::size_t>(length));
}

bool PartInput::readFileBlock() {
    // The reader asks for a few kilobytes at a time, and each read of the file is a system call.
    constexpr std::size_t kBlockBytes = std::size_t{1} << 18;
    block_.resize(kBlockBytes);
    // With 300000 bytes left, one call asks for 262144 and the next, after a full read, for 37856.
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, fileEnd_ - fileAt_));
    ssize_t got = 0;
    do
        got = ::pread(descriptor_, block_.data(), wanted, static_cast<off_t>(fileAt_));
    while (got < 0 && errno == EINTR);
    // The caller checks that bytes remain, so zero means the file ended before fileEnd_.
    if (got <= 0) {
        readError_ = ParseFailure{ParseFailure::Kind::Unreadable, got < 0 ? std::strerror(errno) : "cut short", 0, 0};
        return false;
    }
    const auto count = static_cast<std::size_t>(got);
    fileBlock_ = std::string_view(block_).substr(0, count);
    fileAt_ += count;
    fileBytesRead_ += count;
    if (control_.bytesRead != nullptr)
        control_.bytesRead->fetch_add(count, std::memory_order_relaxed);
    return true;
}

int PartInput::read(char* buffer, std::size_t length) {
    // A stop also returns -1 but sets no readError_, so damage() does not report it.
    if (control_.stop.stop_requested())
        return -1;
    auto serve = [&](std::string_view& text) {
        const std::size_t count = std::min(length, text.size());
        std::memcpy(buffer, text.data(), count);
        text.remove_prefix(count);
        return count;
    };
    std::size_t count = 0;
    const auto held = std::find_if(before_.begin(), before_.end(), [](std::string_view text) { return !text.empty(); });
    if (held != before_.end()) {
        count = serve(*held);
    } else if (!fileBlock_.empty() || fileAt_ < fileEnd_) {
        if (fileBlock_.empty() && !readFileBlock())
            return -1;
        count = serve(fileBlock_);
    } else {
        count = serve(after_);
    }
    return static_cast<int>(count);
}

} // namespace quintarel::xml::detail
