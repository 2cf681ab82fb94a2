/*
 * Opens a source file and supplies its bytes in one of two ways: ReadSmallSource() loads a small
 * uncompressed file into memory, while OpenReader() sets up a libxml2 reader that pulls
 * decompressed content through ReadFromSource(). Both add the file's own bytes to the shared
 * progress counter and heed the stop request. When a pull fails, the parser sees only -1, and
 * SourceInput::damage() gives the reason.
 */
#include "xml/SourceInput.h"

#include "common/Text.h"
#include "xml/ParserSetup.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace quintarel::xml::detail {

Expected<SourceFile, ParseFailure> OpenSource(const std::filesystem::path& path) {
    std::error_code error;
    auto status = std::filesystem::status(path, error);
    // Such as "too many levels of symbolic links".
    if (error && error != std::errc::no_such_file_or_directory)
        return ParseFailure{ParseFailure::Kind::Unreadable, LowerAscii(error.message()), 0, 0};
    // A missing file gets past the error test above on purpose, so that it is reported here as
    // Missing and not as Unreadable.
    if (!std::filesystem::exists(status))
        return ParseFailure{ParseFailure::Kind::Missing, "file not found", 0, 0};
    if (std::filesystem::is_directory(status))
        return ParseFailure{ParseFailure::Kind::Unreadable, std::strerror(EISDIR), 0, 0};
    // A pipe or a device may never end, or never start: opening a FIFO with no writer blocks.
    if (!std::filesystem::is_regular_file(status))
        return ParseFailure{ParseFailure::Kind::Unreadable, "not a regular file", 0, 0};
    SourceFile file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return ParseFailure{ParseFailure::Kind::Unreadable, std::strerror(errno), 0, 0};
    return file;
}

Expected<std::unique_ptr<SourceReader>, ParseFailure> OpenReader(const std::filesystem::path& path, Decoding decoding,
                                                                 const ReadControl& control) {
    auto file = OpenSource(path);
    if (!file)
        return std::move(file).error();
    // On the heap, because the reader keeps the address of `input` for its callbacks: the object
    // must not move once the reader exists.
    auto source = std::make_unique<SourceReader>();
    source->file = std::move(file).value();
    source->input = {source->file.get(), control};
    const bool utf8 = decoding == Decoding::Utf8;
    // With UTF-8 asked for, the encoding named in the XML declaration is ignored; otherwise a null
    // encoding leaves detection to libxml2.
    source->reader.reset(xmlReaderForIO(ReadFromSource, KeepSourceOpen, &source->input, path.c_str(),
                                        utf8 ? "UTF-8" : nullptr, kParseOptions | (utf8 ? XML_PARSE_IGNORE_ENC : 0)));
    if (!source->reader)
        return ParseFailure{ParseFailure::Kind::OutOfMemory, "out of memory", 0, 0};
    return source;
}

Expected<bool, ParseFailure> ReadSmallSource(std::FILE* file, const ReadControl& control, std::string& bytes) {
    const int descriptor = fileno(file);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || static_cast<std::uintmax_t>(status.st_size) > kReadWholeUpTo ||
        control.stop.stop_requested())
        return false;
    // One byte more than the size, so that the first read already meets the end, unless the file
    // grew meanwhile.
    bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t got = 0;
    while (true) {
        // A full buffer must grow before the next read, since a read of zero bytes returns 0 and
        // would pass for the end. A 100-byte file gets 101 bytes: the first read can fill 100, the
        // second asks for 1 and meets the end.
        if (got == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t count = ::read(descriptor, bytes.data() + got, bytes.size() - got);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return ParseFailure{ParseFailure::Kind::Unreadable, std::strerror(errno), 0, 0};
        if (count == 0)
            break;
        got += static_cast<std::size_t>(count);
    }
    bytes.resize(got);
    if (DecompressingReader::IsCompressed(bytes.data(), bytes.size())) {
        // Compressed content goes through the decompressing reader, from the file's start again.
        if (::lseek(descriptor, 0, SEEK_SET) != 0)
            return ParseFailure{ParseFailure::Kind::Unreadable, std::strerror(errno), 0, 0};
        return false;
    }
    // Counted only here, after the compressed case has left: those bytes are read again and
    // counted by ReadFromSource().
    if (control.bytesRead != nullptr)
        control.bytesRead->fetch_add(got, std::memory_order_relaxed);
    return true;
}

int ReadFromSource(void* input, char* buffer, int length) {
    auto* source = static_cast<SourceInput*>(input);
    if (source->control.stop.stop_requested())
        return -1;
    const std::uint64_t before = source->content.fileBytesRead();
    const long count = source->content.read(buffer, static_cast<std::size_t>(length));
    // The attribute check sees the bytes before the parser does, so a refused piece is never
    // parsed.
    if (count < 0 || !source->attributes.feed(buffer, static_cast<std::size_t>(count)))
        return -1;
    // Progress counts the file's own bytes, which is what the run's total adds up.
    if (source->control.bytesRead != nullptr)
        source->control.bytesRead->fetch_add(source->content.fileBytesRead() - before, std::memory_order_relaxed);
    return static_cast<int>(count);
}

// A refusal by the attribute counter comes first. A stop request alone sets neither failure, so a
// cancelled read yields nothing here.
std::optional<ParseFailure> SourceInput::damage() const {
    if (auto refused = attributes.failure())
        return refused;
    if (!content.failure())
        return std::nullopt;
    return ParseFailure{ParseFailure::Kind::Unreadable, *content.failure(), 0, 0};
}

// Reports success without closing, as the SourceFile closes the file and a second close would be
// an error.
int KeepSourceOpen(void*) {
    return 0;
}

} // namespace quintarel::xml::detail
