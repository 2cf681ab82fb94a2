#pragma once

#include "common/Expected.h"
#include "common/TemporaryFile.h"

#include <cstdint>
#include <filesystem>
#include <stop_token>

namespace quintarel {

// The XML a compressed source holds, copied where the preview can read it at any place.
struct DecompressedCopy {
    TemporaryFile file;
    bool cut = false; // the content goes on past the copy
};

// Whether the file starts as compressed data that DecompressingReader reads through; false for a
// file that cannot be read.
bool IsCompressedFile(const std::filesystem::path& path);

// Copies the content of the file, read through DecompressingReader, into a temporary file: all of
// it, or its first `limit` bytes. Fails with why (unreadable, damaged data, no room, `stop` requested).
Expected<DecompressedCopy> CopyDecompressed(const std::filesystem::path& path, std::uint64_t limit,
                                            std::stop_token stop);

} // namespace quintarel
