#include "xml/PartInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace quintarel::xml::detail {

PartInput::PartInput(int descriptor, std::string_view prologue, const SourcePart& part, ReadControl control)
    : descriptor_(descriptor), before_{part.begin == 0 ? std::string_view() : prologue, part.openTags, part.content},
      fileAt_(part.content.empty() ? part.begin : part.end), fileEnd_(part.end), after_(part.closeTags),
      control_(std::move(control)), attributes_(control_.options.maxAttributesPerElement()) {}

std::optional<ParseFailure> PartInput::damage() const {
    if (readError_)
        return readError_;
    return attributes_.failure();
}

int PartInput::Read(void* input, char* buffer, int length) {
    return static_cast<PartInput*>(input)->read(buffer, static_cast<std::size_t>(length));
}

int PartInput::read(char* buffer, std::size_t length) {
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
    } else if (fileAt_ < fileEnd_) {
        ssize_t got = 0;
        do
            got = ::pread(descriptor_, buffer, std::min<std::uint64_t>(length, fileEnd_ - fileAt_),
                          static_cast<off_t>(fileAt_));
        while (got < 0 && errno == EINTR);
        if (got <= 0) {
            readError_ =
                ParseFailure{ParseFailure::Kind::Unreadable, got < 0 ? std::strerror(errno) : "cut short", 0, 0};
            return -1;
        }
        count = static_cast<std::size_t>(got);
        fileAt_ += count;
        fileBytesRead_ += count;
        if (control_.bytesRead != nullptr)
            control_.bytesRead->fetch_add(count, std::memory_order_relaxed);
    } else {
        count = serve(after_);
    }
    if (!attributes_.feed(buffer, count))
        return -1;
    return static_cast<int>(count);
}

} // namespace quintarel::xml::detail
