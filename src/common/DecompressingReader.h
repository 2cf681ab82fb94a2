#pragma once

#include "common/ParallelBzip2.h"
#include <cstddef>
#include <cstdint>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quintarel {

// Reads a file's content: its bytes as they are, or what they decompress to when they are gzip, xz,
// bzip2 or zstd data, told by their first bytes (not by the file's name). Streams or members back to
// back are read to the last. Given threads, a bzip2 file of many streams is decompressed on them.
class DecompressingReader {
public:
    // `sizes` of the parallel read: tests make them small.
    explicit DecompressingReader(std::FILE* file, unsigned threads = 1, ParallelBzip2::Sizes sizes = {});
    ~DecompressingReader();
    DecompressingReader(DecompressingReader&&) noexcept;
    DecompressingReader& operator=(DecompressingReader&&) noexcept;

    // Whether content starting with these bytes is compressed data this reader decompresses.
    static bool IsCompressed(const void* firstBytes, std::size_t length);

    // Reads up to `length` bytes of content into `buffer`: the count, 0 at the end, or -1 when the
    // file cannot be read or its compressed data is damaged (failure() then says why).
    long read(char* buffer, std::size_t length);
    // Bytes read from the file itself so far (compressed ones for a compressed file).
    std::uint64_t fileBytesRead() const;
    // Why the last read failed for damaged compressed data: "damaged gzip data (invalid block type)";
    // nothing when it did not, or failed for the file.
    const std::optional<std::string>& failure() const { return failure_; }

    class Decoder; // one per compression format

private:
    // Fills the input buffer from the file; false at its end or on an error.
    bool refill();
    // Reads from the streams decompressed in parallel until they give the rest back; then the
    // decoder reads on from there.
    long readInParallel(char* buffer, std::size_t length);

    std::FILE* file_;
    unsigned threads_;
    ParallelBzip2::Sizes sizes_;
    std::vector<unsigned char> input_;
    std::size_t inputAt_ = 0;
    std::size_t inputEnd_ = 0;
    bool sniffed_ = false;
    std::unique_ptr<Decoder> decoder_; // none: the bytes as they are
    std::unique_ptr<ParallelBzip2> parallel_;
    bool ended_ = false; // the compressed data ended as it should
    std::uint64_t fileBytes_ = 0;
    std::optional<std::string> failure_;
};

} // namespace quintarel
