#pragma once

#include "common/ExitCleanup.h"
#include "common/Expected.h"

#include <filesystem>
#include <string_view>

namespace quintarel {

// A new, empty file of our own in the system's temporary folder ($TMPDIR when set), removed when this
// lets go of it, and marked for removal should the process end first (see MarkedForRemoval).
class TemporaryFile {
public:
    // Creates the file, its name starting with `prefix`; the error says why it could not be made.
    static Expected<TemporaryFile> Create(std::string_view prefix);

    ~TemporaryFile();
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    TemporaryFile(std::filesystem::path path, MarkedForRemoval mark) : path_(std::move(path)), mark_(std::move(mark)) {}
    void remove();

    std::filesystem::path path_;
    MarkedForRemoval mark_;
};

} // namespace quintarel
