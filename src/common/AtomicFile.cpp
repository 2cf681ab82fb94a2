#include "common/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <unistd.h>

namespace quintarel {
namespace {

std::filesystem::path TemporarySibling(const std::filesystem::path& target) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::filesystem::path temporary = target;
    temporary += ".tmp-" + std::to_string(random() % 1000000000ULL);
    return temporary;
}

std::string SystemReason(int error) {
    return std::strerror(error);
}

// The rename is only as durable as the data behind it: flush the temporary file to disk first.
std::string SyncFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return SystemReason(errno);
    int result = ::fsync(fd);
    int error = errno;
    ::close(fd);
    return result == 0 ? std::string() : SystemReason(error);
}

} // namespace

std::string ReplaceFileAtomically(const std::filesystem::path& target,
                                  const std::function<std::string(const std::filesystem::path&)>& write) {
    const std::filesystem::path temporary = TemporarySibling(target);
    std::string reason = write(temporary);
    if (reason.empty())
        reason = SyncFile(temporary);
    if (reason.empty()) {
        std::error_code error;
        std::filesystem::rename(temporary, target, error);
        if (error)
            reason = error.message();
    }
    if (!reason.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
    return reason;
}

std::string WriteFileAtomically(const std::filesystem::path& target, const std::function<void(std::ostream&)>& write) {
    return ReplaceFileAtomically(target, [&](const std::filesystem::path& temporary) -> std::string {
        errno = 0;
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        if (!stream)
            return SystemReason(errno != 0 ? errno : EIO);
        write(stream);
        stream.flush();
        if (!stream)
            return SystemReason(errno != 0 ? errno : EIO);
        stream.close();
        return stream ? std::string() : SystemReason(errno != 0 ? errno : EIO);
    });
}

} // namespace quintarel
