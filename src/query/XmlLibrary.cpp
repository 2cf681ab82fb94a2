/*
 * Prepares the XML library for the process, feeds its parsers and words their failures. A source
 * is opened as a regular file, then either read whole when small and uncompressed, or handed over
 * piece by piece through ReadFromSource, which watches for a cancel, counts progress and checks
 * attributes on the way. ErrorCapture has to be alive while a parse runs, so that FailureFrom and
 * TreeParseFailure can turn what it holds into a ParseFailure. The parser sees a failed read only
 * as -1; SourceInput::damage tells afterwards whether the content or its attributes were the
 * reason.
 */
#include "query/XmlLibrary.h"

#include "common/Text.h"

#include "query/ExternalDtd.h"
#include "query/XmlArena.h"
#include "query/XmlDocument.h"

#include <libxml/parserInternals.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace quintarel::xml::detail {

// Concurrent first callers wait in call_once until the setup is complete. Allocations are routed
// ahead of xmlInitParser, which may already allocate: a block has to be freed by the allocator
// that gave it.
void EnsureLibraryReady() {
    static std::once_flag once;
    std::call_once(once, [] {
        RouteLibraryAllocations();
        xmlInitParser();
        xmlSetExternalEntityLoader(LoadLocalDtd);
    });
}

// The handlers in place are remembered and put back by the destructor, so captures can nest, the
// innermost receiving the errors, as long as they end in reverse order. The library holds `this`
// as the callback's context, so the object must stay where it is.
ErrorCapture::ErrorCapture()
    : previousStructured_(xmlStructuredError), previousStructuredContext_(xmlStructuredErrorContext),
      previousGeneric_(xmlGenericError), previousGenericContext_(xmlGenericErrorContext) {
    xmlSetStructuredErrorFunc(this, &ErrorCapture::Record);
    xmlSetGenericErrorFunc(nullptr, &ErrorCapture::Ignore);
}

ErrorCapture::~ErrorCapture() {
    xmlSetStructuredErrorFunc(previousStructuredContext_, previousStructured_);
    xmlSetGenericErrorFunc(previousGenericContext_, previousGeneric_);
}

void ErrorCapture::Record(void* capture, xmlErrorPtr error) {
    auto* self = static_cast<ErrorCapture*>(capture);
    // Kept apart from first_ and ahead of the test below, so that it is noticed whatever its level
    // and even after another error. int2 is where the library puts the column.
    if (error != nullptr && error->code == XML_WAR_UNDECLARED_ENTITY && !self->undeclaredEntity_)
        self->undeclaredEntity_ =
            ParseFailure{ParseFailure::Kind::NotWellFormed, TrimMessage(error->message), error->line, error->int2};
    if (self->first_ || error == nullptr || error->level == XML_ERR_WARNING)
        return;
    // A shallow copy, so the text is taken over into firstMessage_ before the pointer is cleared;
    // first()->message is null and callers have to use message().
    self->first_ = *error;
    self->firstMessage_ = TrimMessage(error->message);
    // The copied pointers belong to the library and may not outlive this call.
    self->first_->message = nullptr;
    self->first_->file = nullptr;
    self->first_->str1 = self->first_->str2 = self->first_->str3 = nullptr;
    self->first_->ctxt = self->first_->node = nullptr;
}

std::string ErrorCapture::message() const {
    return firstMessage_;
}

std::string TrimMessage(const char* message) {
    // One line, whatever the library put in it (some messages carry the offending bytes or a
    // piece of the document on lines of their own).
    std::string text;
    // Blanks are only remembered here and written as one space before the next visible character,
    // so leading and trailing ones vanish: "\n a \n\n b\n" becomes "a b". The unsigned comparison
    // keeps UTF-8 bytes from 0x80 up, which a signed char would make negative.
    bool blank = false;
    for (const char* at = message != nullptr ? message : ""; *at != '\0'; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        if (c <= ' ' || c == 0x7F) {
            blank = !text.empty();
            continue;
        }
        if (blank)
            text += ' ';
        blank = false;
        text += static_cast<char>(c);
    }
    return text;
}

namespace {

// The parser's safety limits, told by the error's domain and code: its words are the document's
// too (a name, an entity), and a text such as "CreditLimit" is no limit. The parser reports its
// depth and input-size limits as internal errors, entity amplification as a loop.
bool IsLimitError(const xmlError& error) {
    return error.domain == XML_FROM_PARSER &&
           (error.code == XML_ERR_INTERNAL_ERROR || error.code == XML_ERR_ENTITY_LOOP ||
            error.code == XML_ERR_NAME_TOO_LONG);
}

// A limit that XML_PARSE_HUGE lifts, in the user's words, with how to lift it; or nothing.
std::optional<std::string> SizeLimitWords(std::string_view message) {
    const std::string text = std::to_string(XML_MAX_TEXT_LENGTH) + " bytes";
    const std::pair<std::string_view, std::string> limits[] = {
        {"Excessive depth in document", "nested deeper than " + std::to_string(xmlParserMaxDepth) + " levels"},
        {"Name too long", "a name longer than " + std::to_string(XML_MAX_NAME_LENGTH) + " characters"},
        {"xmlSAX2Characters: huge text node", "a text node longer than " + text},
        {"AttValue length too long", "an attribute value longer than " + text},
        {"CData section too big", "a CDATA section longer than " + text},
        {"Comment too big", "a comment longer than " + text},
        {"Huge input lookup", "a piece of markup longer than " + text},
    };
    // Only the start of the message counts, so a name quoted from the document further on cannot
    // pass for a limit. Entity amplification is not listed: it falls through to IsLimitError and
    // gets no advice about --huge.
    for (const auto& [start, words] : limits)
        if (message.starts_with(start))
            return words + " (the command line's --huge lifts the limit)";
    return std::nullopt;
}

// The library's words where they name nothing at all, or where the command line has a way on.
std::string InUsersWords(std::string message) {
    constexpr std::string_view kUnregistered = "Unregistered error message";
    if (message.starts_with("XML declaration allowed only at the start of the document"))
        return message + " (the command line's --concatenated reads documents back to back)";
    if (message.rfind(kUnregistered, 0) == 0) {
        message.erase(0, kUnregistered.size());
        while (!message.empty() && (message.front() == ':' || message.front() == ' '))
            message.erase(0, 1);
        return message.empty() ? "the parser stopped" : message;
    }
    for (std::string_view option : {" use XML_PARSE_HUGE option", ", use XML_PARSE_HUGE option", " XML_PARSE_HUGE"})
        if (auto at = message.find(option); at != std::string::npos)
            message.erase(at, option.size());
    return message;
}

} // namespace

// The captured error wins because it is the first, while the parser's last one may be a mere
// consequence. A fallback with code XML_ERR_OK holds no error. With neither, line and column stay
// 0 and the kind stays NotWellFormed.
ParseFailure FailureFrom(const ErrorCapture& capture, const xmlError* fallback) {
    ParseFailure failure;
    const xmlError* error = capture.first();
    if (error == nullptr && fallback != nullptr && fallback->code != XML_ERR_OK)
        error = fallback;
    if (error == nullptr) {
        failure.message = "the document is empty or not XML";
        return failure;
    }
    const std::string message = error == capture.first() ? capture.message() : TrimMessage(error->message);
    failure.line = error->line;
    failure.column = error->int2;
    if (auto limit = SizeLimitWords(message)) {
        failure.kind = ParseFailure::Kind::LimitExceeded;
        failure.message = std::move(*limit);
        return failure;
    }
    failure.message = InUsersWords(message);
    if (error->code == XML_ERR_NO_MEMORY) {
        failure.kind = ParseFailure::Kind::OutOfMemory;
        return failure;
    }
    failure.kind = IsLimitError(*error) ? ParseFailure::Kind::LimitExceeded : ParseFailure::Kind::NotWellFormed;
    return failure;
}

std::optional<ParseFailure> TreeParseFailure(const ErrorCapture& capture, xmlParserCtxtPtr context,
                                             const xmlDoc* document) {
    // Both the context's verdict and its last error are read here, so call this before freeing the
    // context.
    if (document == nullptr || !context->wellFormed)
        return FailureFrom(capture, &context->lastError);
    const xmlParserInputPtr input = context->input;
    // Bytes between cur and end were never parsed: when four bytes follow a NUL after the root
    // element, cur stops at the NUL with five left.
    if (input != nullptr && input->cur != nullptr && input->cur < input->end)
        return ParseFailure{ParseFailure::Kind::NotWellFormed, "Extra content at the end of the document", input->line,
                            input->col};
    return std::nullopt;
}

Expected<SourceFile, ParseFailure> OpenSource(const std::filesystem::path& path) {
    std::error_code error;
    // This overload reports through the error code instead of throwing. A missing file can set the
    // code too, so that value is let through to become Missing below. Links are followed, so a
    // dangling one is missing as well.
    auto status = std::filesystem::status(path, error);
    // Such as "too many levels of symbolic links".
    if (error && error != std::errc::no_such_file_or_directory)
        return ParseFailure{ParseFailure::Kind::Unreadable, LowerAscii(error.message()), 0, 0};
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
    // The reader keeps a pointer to source->input, so both live in one heap object whose address
    // survives handing the unique_ptr on. Members are destroyed last to first: the reader goes
    // while its input and file still exist.
    auto source = std::make_unique<SourceReader>();
    source->file = std::move(file).value();
    source->input = {source->file.get(), control};
    const bool utf8 = decoding == Decoding::Utf8;
    source->reader.reset(xmlReaderForIO(ReadFromSource, KeepSourceOpen, &source->input, path.c_str(),
                                        utf8 ? "UTF-8" : nullptr, kParseOptions | (utf8 ? XML_PARSE_IGNORE_ENC : 0)));
    if (!source->reader)
        return ParseFailure{ParseFailure::Kind::OutOfMemory, "out of memory", 0, 0};
    return source;
}

// Reads the descriptor beneath the stdio buffer, so nothing may have been read through `file`
// before, or those bytes would be missing. On false the caller must ignore `bytes`, which may hold
// compressed content.
Expected<bool, ParseFailure> ReadSmallSource(std::FILE* file, const ReadControl& control, std::string& bytes) {
    const int descriptor = fileno(file);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || static_cast<std::uintmax_t>(status.st_size) > kReadWholeUpTo ||
        (control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed)))
        return false;
    // One byte more than the size, so that the first read already meets the end, unless the file
    // grew meanwhile.
    bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t got = 0;
    while (true) {
        // A full buffer must grow before reading on, because a read of length zero returns 0 and
        // would pass for the end. A 100-byte file that became 300 takes the buffer from 101 to 202
        // and then 404.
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
    // Counted only once the bytes are known to be used: compressed content is read again through
    // ReadFromSource, which does its own counting.
    if (control.bytesRead != nullptr)
        control.bytesRead->fetch_add(got, std::memory_order_relaxed);
    return true;
}

int ReadFromSource(void* input, char* buffer, int length) {
    auto* source = static_cast<SourceInput*>(input);
    if (source->control.cancel != nullptr && source->control.cancel->load(std::memory_order_relaxed))
        return -1;
    const std::uint64_t before = source->content.fileBytesRead();
    const long count = source->content.read(buffer, static_cast<std::size_t>(length));
    // The counter sees the decompressed bytes first, so the block that takes an element over the
    // limit never reaches the parser.
    if (count < 0 || !source->attributes.feed(buffer, static_cast<std::size_t>(count)))
        return -1;
    // Progress counts the file's own bytes, which is what the run's total adds up.
    if (source->control.bytesRead != nullptr)
        source->control.bytesRead->fetch_add(source->content.fileBytesRead() - before, std::memory_order_relaxed);
    return static_cast<int>(count);
}

std::optional<ParseFailure> SourceInput::damage() const {
    if (auto refused = attributes.failure())
        return refused;
    if (!content.failure())
        return std::nullopt;
    return ParseFailure{ParseFailure::Kind::Unreadable, *content.failure(), 0, 0};
}

// Called when the library is done with its input. The file still belongs to its SourceFile, which
// would otherwise close it a second time.
int KeepSourceOpen(void*) {
    return 0;
}

} // namespace quintarel::xml::detail
