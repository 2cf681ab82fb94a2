#pragma once

#include "common/Expected.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace quintarel {

// A file opened for reading pieces of it at any place, from any thread at once; nothing of it is
// held in memory but the pieces asked for.
class ReadOnlyFile {
public:
    // Fails with why the file cannot be opened (missing, unreadable, not a regular file); never
    // waits, not even on a FIFO.
    static Expected<ReadOnlyFile> Open(const std::filesystem::path& path);

    // Its size when it was opened.
    std::uint64_t size() const { return size_; }
    // Up to `count` bytes from `offset`: fewer at the end of the file or when reading fails.
    std::string read(std::uint64_t offset, std::size_t count) const;

private:
    struct Descriptor;
    ReadOnlyFile(std::shared_ptr<Descriptor> descriptor, std::uint64_t size);

    std::shared_ptr<Descriptor> descriptor_;
    std::uint64_t size_;
};

} // namespace quintarel
