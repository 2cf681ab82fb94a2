/*
 * Detects compressed sources and unpacks them into a temporary file, up to a byte limit. The copy
 * runs in pieces from the decompressing reader to the target, asks for a stop before each piece,
 * and hands the temporary file to the caller together with a flag for content left behind.
 */
#include "sources/DecompressedCopy.h"

#include "common/DecompressingReader.h"
#include "common/ReadOnlyFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace quintarel {
namespace {

struct FileCloser {
    // unique_ptr calls this for a non-null pointer alone, so a failed fopen needs no check here.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

constexpr std::size_t kPiece = 1 << 16;

} // namespace

bool IsCompressedFile(const std::filesystem::path& path) {
    const Expected<ReadOnlyFile> file = ReadOnlyFile::Open(path);
    if (!file)
        return false;
    const std::string head = file->read(0, 8);
    return DecompressingReader::IsCompressed(head.data(), head.size());
}

Expected<DecompressedCopy> CopyDecompressed(const std::filesystem::path& path, std::uint64_t limit,
                                            std::stop_token stop) {
    // Opened through ReadOnlyFile's checks first: a pipe or a device is never waited on.
    if (Expected<ReadOnlyFile> checked = ReadOnlyFile::Open(path); !checked)
        return std::move(checked).error();
    OpenFile source(std::fopen(path.c_str(), "rb"));
    if (!source)
        return Error::of(Error::Kind::Unreadable, std::strerror(errno));
    Expected<TemporaryFile> made = TemporaryFile::Create("quintarel-preview-");
    if (!made)
        return std::move(made).error();
    DecompressedCopy copy{std::move(made).value()};
    OpenFile target(std::fopen(copy.file.path().c_str(), "wb"));
    if (!target)
        return Error::of(Error::Kind::Write, std::strerror(errno));
    DecompressingReader content(source.get());
    std::vector<char> piece(kPiece);
    std::uint64_t copied = 0;
    while (true) {
        if (stop.stop_requested())
            return Error::of(Error::Kind::Cancelled, "Cancelled");
        // One byte past the limit tells whether the content goes on.
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, limit + 1 - copied));
        const long count = content.read(piece.data(), wanted);
        if (count < 0)
            return Error::of(Error::Kind::Unreadable, content.failure().value_or(std::strerror(EIO)));
        if (count == 0)
            break;
        // The extra byte is read but not written. With a limit of 100, content of 150 bytes can
        // give a count of 101, of which 100 are kept and the copy is marked cut. Content of
        // exactly 100 bytes gives 100, then a read of one byte that returns 0, and the copy stays
        // uncut.
        const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(count, limit - copied));
        if (std::fwrite(piece.data(), 1, kept, target.get()) != kept)
            return Error::of(Error::Kind::Write, std::strerror(errno));
        copied += kept;
        if (kept < static_cast<std::size_t>(count)) {
            copy.cut = true;
            break;
        }
    }
    // Closed by hand because buffered bytes may reach the disk only now, and a full disk would
    // show up here. The release comes first so that the deleter does not close the file a second
    // time.
    if (std::fclose(target.release()) != 0)
        return Error::of(Error::Kind::Write, std::strerror(errno));
    return copy;
}

} // namespace quintarel
