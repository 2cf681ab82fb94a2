/*
 * Reads a file as plain content, whether it is compressed or not. The first read takes a block,
 * recognises the format by its leading bytes and picks a decoder; without one the bytes pass
 * through unchanged. The decoders share one step interface that moves the input and output
 * pointers, and read() repeats steps until content comes out, the data ends or a step fails. Input
 * waits in input_ between inputAt_ and inputEnd_, which refill() replaces. For bzip2 with more
 * than one thread, ParallelBzip2 goes first and the ordinary decoder takes over where it gives up.
 */
#include "common/DecompressingReader.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

namespace quintarel {

// One compression format's decoder: turns the input it is given into content, step by step.
class DecompressingReader::Decoder {
public:
    // Going promises no progress: a step may use no input and give no output, which the caller
    // sees from the unmoved pointers. Ended means the end of the whole content, not of one member
    // or frame.
    enum class Step { Going, Ended, Failed };
    virtual ~Decoder() = default;
    // Decodes from `in` into `out`, moving both past what it used; `finished` when no input follows.
    // Failed leaves the reason in `why`.
    virtual Step step(const unsigned char*& in, std::size_t inLength, char*& out, std::size_t outLength, bool finished,
                      std::string& why) = 0;
    virtual std::string_view name() const = 0;
};

namespace {

constexpr std::size_t kInputSize = 1 << 16;
// Blocks handed to a decoder at once stay within the sizes its counters take.
constexpr std::size_t kMostAtOnce = 1u << 30;

// A gzip file may hold several members, so the end of one is remembered in ended_ and the next
// step decides whether the content ends there or goes on.
class GzipDecoder : public DecompressingReader::Decoder {
public:
    GzipDecoder() {
        // 16 + the largest window: gzip framing only.
        ready_ = inflateInit2(&stream_, 16 + MAX_WBITS) == Z_OK;
    }
    ~GzipDecoder() override {
        if (ready_)
            inflateEnd(&stream_);
    }
    std::string_view name() const override { return "gzip"; }

    Step step(const unsigned char*& in, std::size_t inLength, char*& out, std::size_t outLength, bool finished,
              std::string& why) override {
        if (!ready_) {
            why = "not enough memory";
            return Step::Failed;
        }
        if (ended_) {
            // Without input it is still open whether another member follows; the content ends only
            // when the caller says the file has no more.
            if (inLength == 0)
                return finished ? Step::Ended : Step::Going;
            // Another member follows, as `cat a.gz b.gz` makes.
            inflateReset(&stream_);
            ended_ = false;
        }
        stream_.next_in = const_cast<unsigned char*>(in);
        // zlib counts in unsigned int, so a larger block is cut to 1 GiB. The pointers move by
        // what was used, and the rest is left for a later step.
        stream_.avail_in = static_cast<uInt>(std::min(inLength, kMostAtOnce));
        stream_.next_out = reinterpret_cast<unsigned char*>(out);
        stream_.avail_out = static_cast<uInt>(std::min(outLength, kMostAtOnce));
        const int result = inflate(&stream_, Z_NO_FLUSH);
        in = stream_.next_in;
        out = reinterpret_cast<char*>(stream_.next_out);
        switch (result) {
        case Z_OK:
        case Z_BUF_ERROR: // no room or no input this time: the caller gives more
            return Step::Going;
        case Z_STREAM_END:
            ended_ = true;
            return Step::Going;
        case Z_MEM_ERROR:
            why = "not enough memory";
            return Step::Failed;
        default:
            why = stream_.msg != nullptr ? stream_.msg : "invalid data";
            return Step::Failed;
        }
    }

private:
    // Zeroed before inflateInit2, which reads the allocator fields: null ones choose zlib's own
    // allocator.
    z_stream stream_{};
    bool ready_ = false;
    bool ended_ = false;
};

class XzDecoder : public DecompressingReader::Decoder {
public:
    // No memory limit is set. With LZMA_CONCATENATED the library itself reads on through streams
    // back to back, so this decoder needs no flag for a stream's end.
    XzDecoder() { ready_ = lzma_stream_decoder(&stream_, UINT64_MAX, LZMA_CONCATENATED) == LZMA_OK; }
    ~XzDecoder() override { lzma_end(&stream_); }
    std::string_view name() const override { return "xz"; }

    Step step(const unsigned char*& in, std::size_t inLength, char*& out, std::size_t outLength, bool finished,
              std::string& why) override {
        if (!ready_) {
            why = "not enough memory";
            return Step::Failed;
        }
        stream_.next_in = in;
        stream_.avail_in = inLength;
        stream_.next_out = reinterpret_cast<std::uint8_t*>(out);
        stream_.avail_out = outLength;
        // In concatenated mode LZMA_STREAM_END comes only after LZMA_FINISH, so `finished` has to
        // be passed on for the content to end.
        const lzma_ret result = lzma_code(&stream_, finished ? LZMA_FINISH : LZMA_RUN);
        in = stream_.next_in;
        out = reinterpret_cast<char*>(stream_.next_out);
        switch (result) {
        case LZMA_OK:
        case LZMA_BUF_ERROR: // no progress possible this time: told by the caller when it lasts
            return Step::Going;
        case LZMA_STREAM_END:
            return Step::Ended;
        case LZMA_MEM_ERROR:
        case LZMA_MEMLIMIT_ERROR:
            why = "not enough memory";
            return Step::Failed;
        case LZMA_OPTIONS_ERROR:
            why = "unsupported options";
            return Step::Failed;
        default:
            why = "invalid data";
            return Step::Failed;
        }
    }

private:
    lzma_stream stream_ = LZMA_STREAM_INIT;
    bool ready_ = false;
};

// bzip2 as Wikipedia and map dumps ship it: streams back to back, each read in turn.
class Bzip2Decoder : public DecompressingReader::Decoder {
public:
    Bzip2Decoder() { ready_ = BZ2_bzDecompressInit(&stream_, 0, 0) == BZ_OK; }
    ~Bzip2Decoder() override {
        if (ready_)
            BZ2_bzDecompressEnd(&stream_);
    }
    std::string_view name() const override { return "bzip2"; }

    Step step(const unsigned char*& in, std::size_t inLength, char*& out, std::size_t outLength, bool finished,
              std::string& why) override {
        if (ended_) {
            if (inLength == 0)
                return finished ? Step::Ended : Step::Going;
            // Another stream follows.
            BZ2_bzDecompressEnd(&stream_);
            // libbz2 has no reset, so the old state is released and a cleared one set up. ready_
            // takes the new result: a failed start is reported by the check below, and the
            // destructor does not release the stream a second time.
            stream_ = {};
            ready_ = BZ2_bzDecompressInit(&stream_, 0, 0) == BZ_OK;
            ended_ = false;
        }
        if (!ready_) {
            why = "not enough memory";
            return Step::Failed;
        }
        stream_.next_in = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
        stream_.avail_in = static_cast<unsigned>(std::min(inLength, kMostAtOnce));
        stream_.next_out = out;
        stream_.avail_out = static_cast<unsigned>(std::min(outLength, kMostAtOnce));
        const int result = BZ2_bzDecompress(&stream_);
        in = reinterpret_cast<const unsigned char*>(stream_.next_in);
        out = stream_.next_out;
        switch (result) {
        case BZ_OK:
            return Step::Going;
        case BZ_STREAM_END:
            // As with gzip, the next step finds out whether more input follows.
            ended_ = true;
            return Step::Going;
        case BZ_MEM_ERROR:
            why = "not enough memory";
            return Step::Failed;
        default:
            why = "invalid data";
            return Step::Failed;
        }
    }

private:
    bz_stream stream_{};
    bool ready_ = false;
    bool ended_ = false;
};

// zstd frames back to back are one content, as the library reads them.
class ZstdDecoder : public DecompressingReader::Decoder {
public:
    ZstdDecoder() : stream_(ZSTD_createDStream()) {}
    ~ZstdDecoder() override { ZSTD_freeDStream(stream_); }
    std::string_view name() const override { return "zstd"; }

    Step step(const unsigned char*& in, std::size_t inLength, char*& out, std::size_t outLength, bool finished,
              std::string& why) override {
        if (stream_ == nullptr) {
            why = "not enough memory";
            return Step::Failed;
        }
        // The end of the file is a proper end only on a frame boundary. Inside a frame the step
        // goes on to the library, which can still hand out content it holds; once nothing comes,
        // read() reports data that ends early.
        if (finished && inLength == 0 && frameDone_)
            return Step::Ended;
        ZSTD_inBuffer input{in, inLength, 0};
        ZSTD_outBuffer output{out, outLength, 0};
        const std::size_t result = ZSTD_decompressStream(stream_, &output, &input);
        in += input.pos;
        out += output.pos;
        if (ZSTD_isError(result)) {
            why = ZSTD_getErrorName(result);
            return Step::Failed;
        }
        // Zero means that a frame is fully decoded and its content handed out; other results that
        // are not errors mean there is more to do. The next call starts on a following frame by
        // itself.
        frameDone_ = result == 0;
        return Step::Going;
    }

private:
    ZSTD_DStream* stream_;
    bool frameDone_ = false;
};

bool StartsWith(const void* bytes, std::size_t length, std::string_view magic) {
    return length >= magic.size() && std::memcmp(bytes, magic.data(), magic.size()) == 0;
}

constexpr std::string_view kGzipMagic("\x1F\x8B", 2);
// The literal is split because the 7 would otherwise be read as another hex digit of \xFD. The
// length is given because the magic ends in a zero byte, where a plain C string would stop.
constexpr std::string_view kXzMagic("\xFD"
                                    "7zXZ\0",
                                    6);
constexpr std::string_view kBzip2Magic("BZh");
constexpr std::string_view kZstdMagic("\x28\xB5\x2F\xFD", 4);

// The three letters alone could begin ordinary text: "BZh9" passes, "BZhe" does not.
bool IsBzip2(const unsigned char* bytes, std::size_t length) {
    // The magic and the block size, '1' to '9'.
    return StartsWith(bytes, length, kBzip2Magic) && length > 3 && bytes[3] >= '1' && bytes[3] <= '9';
}

bool IsZstd(const unsigned char* bytes, std::size_t length) {
    // A frame, or a skippable frame (0x184D2A50 to 0x184D2A5F, little-endian) as parallel tools put first.
    return StartsWith(bytes, length, kZstdMagic) ||
           (length >= 4 && (bytes[0] & 0xF0) == 0x50 && bytes[1] == 0x2A && bytes[2] == 0x4D && bytes[3] == 0x18);
}

enum class Compression { None, Gzip, Xz, Bzip2, Zstd };

// Input shorter than a magic does not match it, so an empty file counts as uncompressed.
Compression CompressionOf(const unsigned char* bytes, std::size_t length) {
    if (StartsWith(bytes, length, kGzipMagic))
        return Compression::Gzip;
    if (StartsWith(bytes, length, kXzMagic))
        return Compression::Xz;
    if (IsBzip2(bytes, length))
        return Compression::Bzip2;
    if (IsZstd(bytes, length))
        return Compression::Zstd;
    return Compression::None;
}

// Returns null for None, which is how read() knows to pass the bytes through.
std::unique_ptr<DecompressingReader::Decoder> DecoderFor(Compression compression) {
    switch (compression) {
    case Compression::Gzip:
        return std::make_unique<GzipDecoder>();
    case Compression::Xz:
        return std::make_unique<XzDecoder>();
    case Compression::Bzip2:
        return std::make_unique<Bzip2Decoder>();
    case Compression::Zstd:
        return std::make_unique<ZstdDecoder>();
    case Compression::None:
        break;
    }
    return nullptr;
}

} // namespace

// Reads nothing yet; the format is found on the first read(). The file is not closed when the
// reader goes.
DecompressingReader::DecompressingReader(std::FILE* file, unsigned threads, ParallelBzip2::Sizes sizes)
    : file_(file), threads_(threads), sizes_(sizes) {}

bool DecompressingReader::IsCompressed(const void* firstBytes, std::size_t length) {
    return CompressionOf(static_cast<const unsigned char*>(firstBytes), length) != Compression::None;
}
// This and the moves are defaulted here, where Decoder is a complete type, as destroying the
// decoder requires.
DecompressingReader::~DecompressingReader() = default;
DecompressingReader::DecompressingReader(DecompressingReader&&) noexcept = default;
DecompressingReader& DecompressingReader::operator=(DecompressingReader&&) noexcept = default;

// Overwrites the block, so call it only when inputAt_ has reached inputEnd_. False means the end
// of the file or a read error, which the callers tell apart with ferror.
bool DecompressingReader::refill() {
    if (input_.empty())
        input_.resize(kInputSize);
    inputAt_ = 0;
    inputEnd_ = std::fread(input_.data(), 1, input_.size(), file_);
    fileBytes_ += inputEnd_;
    return inputEnd_ > 0;
}

// While the parallel reader works, fileBytes_ stands still at the sniffed block. The larger value
// keeps the count from starting below it: with 65536 bytes sniffed and 0 handed over, it says
// 65536.
std::uint64_t DecompressingReader::fileBytesRead() const {
    return parallel_ ? std::max(fileBytes_, parallel_->handedUpTo()) : fileBytes_;
}

// Passes on the parallel reader's count; no count means that it gives up, and the file is then
// decoded in order from the position it had handed over. decoder_ has not been used until then and
// expects a stream header, so that position must be the start of a bzip2 stream.
long DecompressingReader::readInParallel(char* buffer, std::size_t length) {
    if (const auto count = parallel_->read(buffer, length))
        return static_cast<long>(*count);
    // What is left is read in order, which says why, if it fails.
    const std::uint64_t resume = parallel_->handedUpTo();
    parallel_.reset();
    // Counted from there again: the refill at once reads past what was said before.
    fileBytes_ = resume;
    // The sniffed block belongs to the start of the file and must not be decoded after the seek.
    inputAt_ = inputEnd_ = 0;
    if (::fseeko(file_, static_cast<off_t>(resume), SEEK_SET) != 0)
        return -1;
    // Goes one level deep at most, since parallel_ is now empty and the format already known.
    return read(buffer, length);
}

// Returns the number of bytes put into `buffer`, 0 at the end, or -1 on failure. failure_ is set
// here for damaged data; a failed read of the file returns -1 without it.
long DecompressingReader::read(char* buffer, std::size_t length) {
    length = std::min<std::size_t>(length, LONG_MAX);
    // The sniffed block stays in input_ and is consumed from there, so ordinary reading needs no
    // seek and works on a pipe too.
    if (!sniffed_) {
        sniffed_ = true;
        refill();
        const Compression compression = CompressionOf(input_.data(), inputEnd_);
        decoder_ = DecoderFor(compression);
        // decoder_ is made in this case as well, because readInParallel() falls back to it.
        if (compression == Compression::Bzip2 && threads_ > 1)
            parallel_ = std::make_unique<ParallelBzip2>(fileno(file_), threads_, sizes_);
    }
    if (parallel_)
        return readInParallel(buffer, length);
    if (!decoder_) {
        // The bytes as they are, a block at a time: parsers ask for a few kilobytes, and each read of
        // the file is a system call. A larger request goes straight to the file.
        if (inputAt_ == inputEnd_ && length < input_.size() && !refill())
            return std::ferror(file_) ? -1 : 0;
        // Buffered bytes go out first, even for a large request, or the content would lose its
        // order. With a full sniffed block, a first request for 100000 bytes gets 65536, and the
        // next one reads straight from the file.
        if (inputAt_ < inputEnd_) {
            const std::size_t count = std::min(length, inputEnd_ - inputAt_);
            std::memcpy(buffer, input_.data() + inputAt_, count);
            inputAt_ += count;
            return static_cast<long>(count);
        }
        const std::size_t count = std::fread(buffer, 1, length, file_);
        fileBytes_ += count;
        // Bytes that arrived before an error are still handed over; -1 is for a read that brought
        // none.
        return count == 0 && std::ferror(file_) ? -1 : static_cast<long>(count);
    }
    char* out = buffer;
    // A step may use input without giving content, as on a header, so the loop runs until at least
    // one byte is out. That keeps 0 free to mean the end. The test of length stops an empty
    // request from looping without progress.
    while (out == buffer && length > 0 && !ended_) {
        bool finished = false;
        if (inputAt_ == inputEnd_ && !refill()) {
            if (std::ferror(file_))
                return -1;
            finished = true;
        }
        const unsigned char* in = input_.data() + inputAt_;
        std::string why;
        const Decoder::Step step = decoder_->step(in, inputEnd_ - inputAt_, out, length, finished, why);
        // Has to be taken before inputAt_ moves, as the comparison would be false afterwards.
        const bool used = in != input_.data() + inputAt_;
        inputAt_ = static_cast<std::size_t>(in - input_.data());
        if (step == Decoder::Step::Failed) {
            failure_ = "damaged " + std::string(decoder_->name()) + " data (" + why + ")";
            return -1;
        }
        ended_ = step == Decoder::Step::Ended;
        // With no input left, a step that neither ends nor moves anything would repeat for ever:
        // the data was cut short. A step that still gave content is not an error, since the
        // decoder may hold more for the next call.
        if (finished && !ended_ && !used && out == buffer) {
            failure_ = "damaged " + std::string(decoder_->name()) + " data (it ends early)";
            return -1;
        }
    }
    return static_cast<long>(out - buffer);
}

} // namespace quintarel
