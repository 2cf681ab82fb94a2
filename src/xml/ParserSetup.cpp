/*
 * Prepares libxml2 once per process, captures the errors it reports during a parse, and turns a
 * parse's outcome into a ParseFailure with a kind, a position and words for the user. An
 * ErrorCapture has to be alive while the parse runs; afterwards TreeParseFailure judges the
 * context and document, and the FailureFrom overloads choose the error, reword it and classify it.
 * The classification relies partly on the library's error codes and partly on how its messages
 * begin.
 */
#include "xml/ParserSetup.h"

#include "common/Text.h"

#include "xml/ExternalDtd.h"
#include "xml/XmlArena.h"
#include "xml/XmlDocument.h"

#include <libxml/parserInternals.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace quintarel::xml::detail {

// Safe to call repeatedly and from several threads: later callers wait until the first has
// finished.
void EnsureLibraryReady() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Comes before xmlInitParser because initialising may allocate, and a block must be
        // released by the same allocator that gave it.
        RouteLibraryAllocations();
        xmlInitParser();
        xmlSetExternalEntityLoader(LoadLocalDtd);
    });
}

// The handlers in force are saved before the body replaces them, so captures can nest if they are
// destroyed in reverse order. The library keeps a pointer to this object until then.
ErrorCapture::ErrorCapture()
    : previousStructured_(xmlStructuredError), previousStructuredContext_(xmlStructuredErrorContext),
      previousGeneric_(xmlGenericError), previousGenericContext_(xmlGenericErrorContext) {
    xmlSetStructuredErrorFunc(this, &ErrorCapture::Record);
    xmlSetGenericErrorFunc(nullptr, &ErrorCapture::Ignore);
}

ErrorCapture::~ErrorCapture() {
    // The library's setters take the context first and the function second.
    xmlSetStructuredErrorFunc(previousStructuredContext_, previousStructured_);
    xmlSetGenericErrorFunc(previousGenericContext_, previousGeneric_);
}

void ErrorCapture::Record(void* capture, xmlErrorPtr error) {
    auto* self = static_cast<ErrorCapture*>(capture);
    // Tested ahead of the filter below, which drops warnings, so an undeclared entity is kept even
    // when reported as one. It has its own field and never counts as the first error.
    if (error != nullptr && error->code == XML_WAR_UNDECLARED_ENTITY && !self->undeclaredEntity_)
        self->undeclaredEntity_ =
            ParseFailure{ParseFailure::Kind::NotWellFormed, TrimMessage(error->message), error->line, error->int2};
    // Only the first real error is kept, since later ones are often consequences of it.
    if (self->first_ || error == nullptr || error->level == XML_ERR_WARNING)
        return;
    self->first_ = *error;
    // The text has to be saved before the copied message pointer is cleared.
    self->firstMessage_ = TrimMessage(error->message);
    // The copied pointers belong to the library and may not outlive this call.
    self->first_->message = nullptr;
    self->first_->file = nullptr;
    self->first_->str1 = self->first_->str2 = self->first_->str3 = nullptr;
    self->first_->ctxt = self->first_->node = nullptr;
}

// The captured error's own message pointer is null, so its text must be taken from here; it is
// empty when nothing was captured.
std::string ErrorCapture::message() const {
    return firstMessage_;
}

std::string TrimMessage(const char* message) {
    // One line, whatever the library put in it (some messages carry the offending bytes or a
    // piece of the document on lines of their own).
    std::string text;
    // A run of blanks is only remembered here and written as one space before the next visible
    // character, which drops leading and trailing ones: "\n a\t\n b \n" becomes "a b".
    bool blank = false;
    for (const char* at = message != nullptr ? message : ""; *at != '\0'; ++at) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and count as
        // blanks.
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
    // Only the start is compared, so text quoted from the document further on cannot match. The
    // starts are the library's own wording: if that changes, the error falls through to the
    // code-based classification with its original words.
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
    // "Unregistered error message: foo" becomes "foo"; with nothing after the phrase, the result
    // is "the parser stopped".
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

// Takes the captured error first, then the fallback unless its code is XML_ERR_OK, and otherwise
// reports a document without content.
ParseFailure FailureFrom(const ErrorCapture& capture, const xmlError* fallback) {
    ParseFailure failure;
    const xmlError* error = capture.first();
    if (error == nullptr && fallback != nullptr && fallback->code != XML_ERR_OK)
        error = fallback;
    if (error == nullptr) {
        failure.message = "the document is empty or not XML";
        return failure;
    }
    // The fallback still carries its own message, while the captured error's text comes from the
    // capture.
    return FailureFrom(*error, error == capture.first() ? capture.message() : TrimMessage(error->message));
}

// Expects a message already trimmed, because the limit words are matched at its very start. For
// parser errors, `int2` holds the column.
ParseFailure FailureFrom(const xmlError& error, const std::string& message) {
    ParseFailure failure;
    failure.line = error.line;
    failure.column = error.int2;
    // Matching words settle the kind whatever the error's code; a limit worded differently can
    // still be recognised by IsLimitError below.
    if (auto limit = SizeLimitWords(message)) {
        failure.kind = ParseFailure::Kind::LimitExceeded;
        failure.message = std::move(*limit);
        return failure;
    }
    failure.message = InUsersWords(message);
    if (error.code == XML_ERR_NO_MEMORY) {
        failure.kind = ParseFailure::Kind::OutOfMemory;
        return failure;
    }
    failure.kind = IsLimitError(error) ? ParseFailure::Kind::LimitExceeded : ParseFailure::Kind::NotWellFormed;
    return failure;
}

// Must be called while the context is alive, with the capture that was active during its parse.
std::optional<ParseFailure> TreeParseFailure(const ErrorCapture& capture, xmlParserCtxtPtr context,
                                             const xmlDoc* document) {
    if (document == nullptr || !context->wellFormed)
        return FailureFrom(capture, &context->lastError);
    // A well-formed tree is not enough: input left between `cur` and `end` means the parser
    // stopped early, and the failure points to where it stopped.
    const xmlParserInputPtr input = context->input;
    if (input != nullptr && input->cur != nullptr && input->cur < input->end)
        return ParseFailure{ParseFailure::Kind::NotWellFormed, "Extra content at the end of the document", input->line,
                            input->col};
    return std::nullopt;
}

} // namespace quintarel::xml::detail
