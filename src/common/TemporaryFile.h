#pragma once

#include "common/Expected.h"

#include <filesystem>
#include <string_view>

namespace quintarel {

// A new, empty file of our own in the system's temporary folder, removed when this lets go of it.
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
    explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
    void remove();

    std::filesystem::path path_;
};

} // namespace quintarel
