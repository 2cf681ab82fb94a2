#include "common/AtomicFile.h"

#include "common/ExitCleanup.h"
#include "common/TemporaryFile.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>
#include <new>
#include <optional>
#include <streambuf>
#include <string>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace quintarel {
namespace {

// As many links as the kernel itself follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

Error SystemError(int error) {
    return Error::of(Error::Kind::Write, std::strerror(error));
}

// How the bytes reach the file.
enum class Way {
    Replace, // a temporary sibling renamed over the file
    InPlace, // the file itself, truncated
    Through, // the file itself, appended to: a device, a FIFO, a descriptor some process holds
};

struct Destination {
    Way way = Way::Replace;
    std::filesystem::path path;      // what is opened or replaced, links followed
    std::optional<struct stat> file; // the regular file being replaced, when there is one
};

// The bytes a stream puts out, written to a descriptor; remembers why a write failed.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int descriptor) : descriptor_(descriptor), buffer_(std::make_unique<Chunk>()) {
        setp(buffer_->data(), buffer_->data() + buffer_->size());
    }
    int error() const { return error_ != 0 ? error_ : EIO; }

protected:
    int_type overflow(int_type c) override {
        if (!drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    using Chunk = std::array<char, 64 * 1024>;

    bool drain() {
        for (const char* at = pbase(); at < pptr();) {
            const ssize_t written = ::write(descriptor_, at, static_cast<std::size_t>(pptr() - at));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                error_ = written < 0 ? errno : EIO;
                return false;
            }
            at += written;
        }
        setp(buffer_->data(), buffer_->data() + buffer_->size());
        return true;
    }

    int descriptor_;
    int error_ = 0;
    std::unique_ptr<Chunk> buffer_;
};

Status WriteInto(int descriptor, const std::function<void(std::ostream&)>& write) {
    DescriptorBuffer buffer(descriptor);
    std::ostream stream(&buffer);
    try {
        write(stream);
        stream.flush();
    } catch (const std::bad_alloc&) {
        return Error::of(Error::Kind::Memory, "not enough memory");
    } catch (const std::exception& error) {
        return Error::of(Error::Kind::Internal, error.what());
    }
    return stream ? Status() : SystemError(buffer.error());
}

// Closes the descriptor; a file system may report a failed write only here.
Status Close(int descriptor, Status written) {
    if (::close(descriptor) != 0 && written.ok())
        return SystemError(errno);
    return written;
}

// A file system that only stores its writes at fsync may fail there: the bytes are not safe before.
Status WriteAndSync(int descriptor, const std::function<void(std::ostream&)>& write) {
    Status written = WriteInto(descriptor, write);
    if (written.ok() && ::fsync(descriptor) != 0)
        written = SystemError(errno);
    return Close(descriptor, std::move(written));
}

// Whether the mode bits let us write the file, root counting as its owner.
bool WritableByMode(const struct stat& file) {
    const uid_t user = ::geteuid();
    if (user == 0 || user == file.st_uid)
        return (file.st_mode & S_IWUSR) != 0;
    if (file.st_gid == ::getegid())
        return (file.st_mode & S_IWGRP) != 0;
    std::array<gid_t, 256> groups{};
    const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    for (int i = 0; i < count; ++i)
        if (groups[static_cast<std::size_t>(i)] == file.st_gid)
            return (file.st_mode & S_IWGRP) != 0;
    return (file.st_mode & S_IWOTH) != 0;
}

// A link in /proc (/proc/self/fd/1, reached by /dev/stdout) names an open descriptor, not a path:
// its text may be "pipe:[123]" or a file another write would have to share.
bool IsDescriptorLink(const std::filesystem::path& link) {
    struct statfs folder {};
    const std::filesystem::path parent = link.has_parent_path() ? link.parent_path() : ".";
    return ::statfs(parent.c_str(), &folder) == 0 && folder.f_type == PROC_SUPER_MAGIC;
}

Expected<Destination> Classify(const std::filesystem::path& path, const struct stat& file) {
    if (S_ISDIR(file.st_mode))
        return SystemError(EISDIR);
    if (!S_ISREG(file.st_mode))
        return Destination{Way::Through, path, std::nullopt};
    if (!WritableByMode(file))
        return Error::of(Error::Kind::Write, "the file is read-only");
    const uid_t user = ::geteuid();
    const bool keepsItself = file.st_nlink > 1 || (user != 0 && user != file.st_uid);
    return Destination{keepsItself ? Way::InPlace : Way::Replace, path, file};
}

// Follows the target's links to the file to write, and how to write it.
Expected<Destination> Resolve(const std::filesystem::path& target) {
    std::filesystem::path path = target;
    for (int links = 0;; ++links) {
        struct stat file {};
        if (::lstat(path.c_str(), &file) != 0)
            return errno == ENOENT ? Expected<Destination>(Destination{Way::Replace, path, std::nullopt})
                                   : Expected<Destination>(SystemError(errno));
        if (!S_ISLNK(file.st_mode))
            return Classify(path, file);
        if (links == kMaxLinks)
            return SystemError(ELOOP);
        if (IsDescriptorLink(path))
            return Destination{Way::Through, target, std::nullopt};
        std::error_code error;
        const std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error)
            return Error::of(Error::Kind::Write, error.message());
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
}

// Copies what is left of `from` to `to`.
Status CopyRest(int from, int to) {
    for (;;) {
        const ssize_t copied = ::sendfile(to, from, nullptr, std::size_t{1} << 30);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0)
            return SystemError(errno);
        if (copied == 0)
            return {};
    }
}

// The file is opened first, so that one we may not write is refused before `write` runs; its bytes
// are emptied only once `write` has put all of them into a temporary file, so that a failure leaves
// the file as it was.
Status WriteInPlace(const std::filesystem::path& path, const std::function<void(std::ostream&)>& write) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return SystemError(errno);
    auto staged = TemporaryFile::Create("quintarel-staged-");
    if (!staged)
        return Close(descriptor, staged.error());
    const int stagedDescriptor = ::open(staged->path().c_str(), O_RDWR | O_CLOEXEC);
    if (stagedDescriptor < 0)
        return Close(descriptor, SystemError(errno));
    Status written = WriteInto(stagedDescriptor, write);
    if (written.ok() && ::lseek(stagedDescriptor, 0, SEEK_SET) != 0)
        written = SystemError(errno);
    if (written.ok() && ::ftruncate(descriptor, 0) != 0)
        written = SystemError(errno);
    if (written.ok())
        written = CopyRest(stagedDescriptor, descriptor);
    if (written.ok() && ::fsync(descriptor) != 0)
        written = SystemError(errno);
    ::close(stagedDescriptor);
    return Close(descriptor, std::move(written));
}

Status WriteThrough(const std::filesystem::path& path, const std::function<void(std::ostream&)>& write) {
    // Without O_NONBLOCK a FIFO that no process reads would hold the open for ever.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return errno == ENXIO ? Error::of(Error::Kind::Write, "no process reads from it") : SystemError(errno);
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return Close(descriptor, SystemError(errno));
    return Close(descriptor, WriteInto(descriptor, write));
}

// Gives the new file the replaced one's owner and mode. Only root may give a file away: bits meant
// for another owner or group then stay off, so the file is never more open than it was.
void KeepOwnerAndMode(int descriptor, const struct stat& file) {
    struct stat created {};
    const bool sameOwner =
        ::fstat(descriptor, &created) == 0 && created.st_uid == file.st_uid && created.st_gid == file.st_gid;
    const bool owned = sameOwner || ::fchown(descriptor, file.st_uid, file.st_gid) == 0;
    // A file system that holds no modes refuses: the file then keeps the private mode it was made with.
    ::fchmod(descriptor, file.st_mode & (owned ? 07777 : 0700));
}

Status Replace(const Destination& destination, const std::function<void(std::ostream&)>& write) {
    std::filesystem::path temporary;
    MarkedForRemoval mark;
    const int descriptor =
        CreateMarkedFile(destination.path.string() + ".tmp-", destination.file ? 0600 : 0666, temporary, mark);
    if (descriptor < 0)
        return errno == EACCES && destination.file ? WriteInPlace(destination.path, write) : SystemError(errno);
    if (destination.file)
        KeepOwnerAndMode(descriptor, *destination.file);
    Status written = WriteAndSync(descriptor, write);
    if (written.ok() && ::rename(temporary.c_str(), destination.path.c_str()) != 0)
        written = SystemError(errno);
    if (!written.ok())
        ::unlink(temporary.c_str());
    return written;
}

} // namespace

Status WriteFileAtomically(const std::filesystem::path& target, const std::function<void(std::ostream&)>& write) {
    Expected<Destination> destination = Resolve(target);
    if (!destination)
        return destination.error();
    switch (destination->way) {
    case Way::Replace:
        return Replace(*destination, write);
    case Way::InPlace:
        return WriteInPlace(destination->path, write);
    case Way::Through:
        break;
    }
    return WriteThrough(destination->path, write);
}

} // namespace quintarel
