/*
 * Estimates the memory a source's tree would take as its size times a fixed factor, and words the
 * refusal when that exceeds what there is. A file is first reduced to its size and whether it is
 * compressed, then the limit is settled, and last the two are compared. An empty result means go
 * ahead, whether the tree fits or no estimate could be made.
 */
#include "query/TreeMemory.h"

#include "common/AvailableMemory.h"
#include "common/DecompressingReader.h"

#include <array>
#include <cstdio>
#include <fstream>

namespace quintarel {
namespace {

std::string InGigabytes(std::uint64_t bytes) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.1f GB", static_cast<double>(bytes) / 1e9);
    return text.data();
}

bool IsCompressedFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<char, 8> first{};
    in.read(first.data(), first.size());
    // gcount() limits the test to bytes really read: fewer than eight for a tiny file, none for
    // one that did not open.
    return DecompressingReader::IsCompressed(first.data(), static_cast<std::size_t>(in.gcount()));
}

std::uint64_t TimesItsSize(bool compressed) {
    return kTreeBytesPerSourceByte * (compressed ? kTakenCompressionRatio : 1);
}

} // namespace

std::optional<std::string> TreeWouldNotFit(std::uint64_t sourceBytes, bool compressed,
                                           std::optional<std::uint64_t> available) {
    const std::uint64_t times = TimesItsSize(compressed);
    const std::uint64_t needed = sourceBytes * times;
    if (!available || needed <= *available)
        return std::nullopt;
    return "needs about " + InGigabytes(needed) + " of memory to read whole (" + std::to_string(times) +
           (compressed ? " times its compressed size); " : " times its size); ") + InGigabytes(*available) +
           " available";
}

std::optional<std::string> WeighTree(std::uint64_t sourceBytes, bool compressed,
                                     std::optional<std::uint64_t> memoryGiven) {
    // Without a given limit, plain sources up to 3,728,270 bytes (64 MiB / 18) and compressed ones
    // up to 186,413 (64 MiB / 360) pass here.
    if (!memoryGiven && sourceBytes * TimesItsSize(compressed) < kTreeBytesNeverWeighed)
        return std::nullopt;
    return TreeWouldNotFit(sourceBytes, compressed, memoryGiven ? memoryGiven : AvailableMemory());
}

std::optional<std::string> WeighFileTree(const std::filesystem::path& path, std::optional<std::uint64_t> memoryGiven) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return std::nullopt;
    return WeighTree(size, IsCompressedFile(path), memoryGiven);
}

} // namespace quintarel
