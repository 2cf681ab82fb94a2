#include "xml/XmlDocument.h"

#include "common/DecompressingReader.h"
#include "common/HtmlEncoding.h"
#include "common/TextDecoder.h"
#include "common/Utf8.h"
#include "xml/ParserSetup.h"
#include "xml/SourceInput.h"

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace quintarel::xml {
namespace {

struct HtmlContextDeleter {
    void operator()(htmlParserCtxtPtr context) const { htmlFreeParserCtxt(context); }
};
using HtmlContext = std::unique_ptr<htmlParserCtxt, HtmlContextDeleter>;

// The parser recovers from any markup, as a browser does, and says nothing: what it would say goes
// to the error capture. The page is handed on as UTF-8, so a <meta> of its own must not switch the
// decoding again; nor is a document type made up where the page has none.
int HtmlParseOptions(const ReadOptions& options) {
    return HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NODEFDTD |
           HTML_PARSE_COMPACT | HTML_PARSE_IGNORE_ENC | (options.huge ? XML_PARSE_HUGE : 0);
}

bool Cancelled(const ReadControl& control) {
    return control.stop.stop_requested();
}

ParseFailure CancelledRead() {
    return ParseFailure{ParseFailure::Kind::Unreadable, "cancelled", 0, 0};
}

// The file's whole content, decompressed, counted as it is read. A page is parsed whole, as its
// encoding may only be known from all of it.
Expected<std::string, ParseFailure> ReadPage(const std::filesystem::path& path, const ReadControl& control) {
    auto opened = detail::OpenSource(path);
    if (!opened)
        return std::move(opened).error();
    const detail::SourceFile file = std::move(opened).value();
    std::string bytes;
    auto whole = detail::ReadSmallSource(file.get(), control, bytes);
    if (!whole)
        return std::move(whole).error();
    if (*whole)
        return bytes;
    constexpr std::size_t kPiece = 1 << 16;
    DecompressingReader content(file.get());
    bytes.clear();
    std::uint64_t counted = 0;
    while (!Cancelled(control)) {
        const std::size_t before = bytes.size();
        bytes.resize(before + kPiece);
        const long count = content.read(bytes.data() + before, kPiece);
        bytes.resize(before + static_cast<std::size_t>(std::max(count, 0L)));
        if (control.bytesRead != nullptr)
            control.bytesRead->fetch_add(content.fileBytesRead() - counted, std::memory_order_relaxed);
        counted = content.fileBytesRead();
        if (count < 0)
            return ParseFailure{ParseFailure::Kind::Unreadable, content.failure().value_or(std::strerror(EIO)), 0, 0};
        if (count == 0)
            return bytes;
    }
    return CancelledRead();
}

// The page as UTF-8. Bytes that make no character in its encoding become U+FFFD, as in a browser:
// the parser would otherwise stop there, or read the rest in another encoding.
std::string DecodedPage(std::string bytes) {
    const DetectedEncoding encoding = SniffHtmlEncoding(bytes);
    if (encoding.name == kReplacementEncoding)
        return "\xEF\xBF\xBD";
    const std::string_view text = std::string_view(bytes).substr(encoding.byteOrderMark);
    if (encoding.name == "UTF-8" && IsValidUtf8(text))
        return bytes.erase(0, encoding.byteOrderMark);
    TextDecoder decoder(encoding.name);
    return decoder.decode(text, true);
}

// The decoded page as the parser reads it, a piece at a time, so that a cancel stops the parse.
struct PageInput {
    std::string_view rest;
    const ReadControl& control;
    bool cancelled = false;
};

int ReadPagePiece(void* input, char* buffer, int length) {
    auto* page = static_cast<PageInput*>(input);
    if (Cancelled(page->control)) {
        page->cancelled = true;
        return -1;
    }
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(length, 0)), page->rest.size());
    std::memcpy(buffer, page->rest.data(), count);
    page->rest.remove_prefix(count);
    return static_cast<int>(count);
}

// Why the parse gave no document: it was cancelled, the parser ran out of memory or past its
// limits (it halts then, and recovers from nothing else), or the page holds nothing at all.
std::optional<ParseFailure> HtmlParseFailure(const detail::ErrorCapture& capture, htmlParserCtxtPtr context,
                                             const xmlDoc* document, const PageInput& input) {
    if (input.cancelled)
        return CancelledRead();
    if (context->disableSAX != 0 && context->lastError.code != XML_ERR_OK)
        return detail::FailureFrom(context->lastError, detail::TrimMessage(context->lastError.message));
    if (document == nullptr)
        return detail::FailureFrom(capture, &context->lastError);
    return std::nullopt;
}

} // namespace

ParseStatus Document::parseHtml(const std::filesystem::path& path, const ReadControl& control) {
    clear();
    auto page = ReadPage(path, control);
    if (!page)
        return std::move(page).error();
    const std::string text = DecodedPage(std::move(page).value());
    return parseInArena(text.size() <= detail::kReadWholeUpTo, [&]() -> std::optional<ParseFailure> {
        // The parser context may hold blocks of the arena: it is gone before the arena can be.
        detail::ErrorCapture capture;
        HtmlContext context(htmlNewParserCtxt());
        if (!context)
            return ParseFailure{ParseFailure::Kind::OutOfMemory, "out of memory", 0, 0};
        PageInput input{text, control};
        doc_ = htmlCtxtReadIO(context.get(), ReadPagePiece, detail::KeepSourceOpen, &input, path.c_str(), "UTF-8",
                              HtmlParseOptions(control.options));
        return HtmlParseFailure(capture, context.get(), doc_, input);
    });
}

} // namespace quintarel::xml
