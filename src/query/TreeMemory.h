#pragma once

// Whether a source's tree fits in memory, weighed before it is built: a tree that does not fit
// would have the system end the process rather than tell.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quintarel {

// Bytes of memory a tree takes per byte of source: the peak resident size of quintarel-cli over a
// query that cannot stream, divided by the file's size. bench/generate_corpus.cpp's files take 11.5
// times (105 MB) and 11.3 times (525 MB) to build, and up to 18 times once `//Item[...]` collects its
// node sets; small elements with an attribute and a child each (`<a b="1"><c>x</c></a>`) take 29
// times, long text 5 times. The corpus's larger figure.
inline constexpr std::uint64_t kTreeBytesPerSourceByte = 18;
// Trees smaller than this are built without asking the system what it has: asking costs a small
// source a tenth of its run.
inline constexpr std::uint64_t kTreeBytesNeverWeighed = std::uint64_t{64} << 20;
// A compressed source is taken to be this many times its size: bzip2 shrinks the corpus 20 times,
// gzip 10 times, zstd 8 times.
inline constexpr std::uint64_t kTakenCompressionRatio = 20;

// Why a tree of `sourceBytes` bytes would not fit in `available` bytes (of memory, none: unknown,
// taken to fit): "needs about 9.4 GB of memory to read whole (18 times its size); 6.1 GB available".
// `compressed`: the bytes are compressed ones, `kTakenCompressionRatio` times as many once read.
std::optional<std::string> TreeWouldNotFit(std::uint64_t sourceBytes, bool compressed,
                                           std::optional<std::uint64_t> available);

// Why a tree of `sourceBytes` bytes would not fit in `memoryGiven`, or by default in what the
// system has available (not asked for a tree under kTreeBytesNeverWeighed).
std::optional<std::string> WeighTree(std::uint64_t sourceBytes, bool compressed,
                                     std::optional<std::uint64_t> memoryGiven);

// The same for the file at `path`, told compressed by its first bytes; none when it cannot be read
// (its load says why).
std::optional<std::string> WeighFileTree(const std::filesystem::path& path, std::optional<std::uint64_t> memoryGiven);

} // namespace quintarel
