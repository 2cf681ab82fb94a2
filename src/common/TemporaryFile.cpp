/*
 * Ties a file in the temporary folder to the life of one object. Create closes the descriptor at
 * once and keeps only the path and the mark, so users open the file again by its path. The
 * destructor and move assignment delete it through remove(), for which an empty path means that
 * there is nothing to delete.
 */
#include "common/TemporaryFile.h"

#include "common/EscapedName.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>

namespace quintarel {

Expected<TemporaryFile> TemporaryFile::Create(std::string_view prefix) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        return Error::of(Error::Kind::Write, "no temporary folder: " + error.message());
    std::filesystem::path made;
    MarkedForRemoval mark;
    const int descriptor = CreateMarkedFile((folder / prefix).string(), 0600, made, mark);
    if (descriptor < 0)
        return Error::of(Error::Kind::Write, "cannot create a temporary file in " + EscapedName(folder.string()) +
                                                 ": " + std::strerror(errno));
    ::close(descriptor);
    return TemporaryFile(std::move(made), std::move(mark));
}

TemporaryFile::~TemporaryFile() {
    remove();
}

// A moved-from path need not be empty, so it is exchanged for an empty one; otherwise the old
// object could delete the file.
TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), mark_(std::move(other.mark_)) {}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::exchange(other.path_, {});
        mark_ = std::move(other.mark_);
    }
    return *this;
}

void TemporaryFile::remove() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
}

} // namespace quintarel
