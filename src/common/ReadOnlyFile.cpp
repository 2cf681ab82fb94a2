/*
 * Opens a regular file and reads pieces of it by offset. Open wraps the descriptor in a shared
 * Descriptor, which copies of a ReadOnlyFile hold together and the last of them closes. read()
 * uses pread, which leaves the descriptor's position alone, so calls on several threads do not
 * disturb one another.
 */
#include "common/ReadOnlyFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quintarel {

struct ReadOnlyFile::Descriptor {
    explicit Descriptor(int opened) : number(opened) {}
    ~Descriptor() { ::close(number); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int number;
};

ReadOnlyFile::ReadOnlyFile(std::shared_ptr<Descriptor> descriptor, std::uint64_t size)
    : descriptor_(std::move(descriptor)), size_(size) {}

Expected<ReadOnlyFile> ReadOnlyFile::Open(const std::filesystem::path& path) {
    // Opening a FIFO without a writer would block until one comes; such a file is refused below.
    const int number = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (number < 0)
        return Error::of(errno == ENOENT ? Error::Kind::Missing : Error::Kind::Unreadable, std::strerror(errno));
    // Owned from here on, so the refusals below close it too.
    auto descriptor = std::make_shared<Descriptor>(number);
    struct stat status {};
    // Asking the descriptor and not the path judges the very file that was opened, even if the
    // path has since come to name another.
    if (::fstat(number, &status) != 0)
        return Error::of(Error::Kind::Unreadable, std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        return Error::of(Error::Kind::Unreadable, "not a regular file");
    return ReadOnlyFile(std::move(descriptor), static_cast<std::uint64_t>(status.st_size));
}

std::string ReadOnlyFile::read(std::uint64_t offset, std::size_t count) const {
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n =
            ::pread(descriptor_->number, bytes.data() + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

} // namespace quintarel
