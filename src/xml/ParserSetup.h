#pragma once

// Internal to the XML layer: the library set up once, its errors captured, the options every parse
// shares.

#include "xml/ReadControl.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <memory>
#include <optional>
#include <string>

namespace quintarel::xml::detail {

// Sets up the library once per process: the external entity loader that reads nothing but a local
// DTD subset (ExternalDtd.h), and quiet defaults.
void EnsureLibraryReady();

// The first error the library reports on this thread while the capture lives. Without it the
// library would print to stderr and keep only its last error, not the one that stopped it.
class ErrorCapture {
public:
    ErrorCapture();
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    bool hasError() const { return first_.has_value(); }
    const xmlError* first() const { return first_ ? &*first_ : nullptr; }
    std::string message() const;
    // The first reference to an entity that no declaration read gives: the library only warns when
    // the document has a DTD it did not read, and would leave the reference out of the text.
    const std::optional<ParseFailure>& undeclaredEntity() const { return undeclaredEntity_; }

private:
    static void Record(void* capture, xmlErrorPtr error);
    static void Ignore(void*, const char*, ...) {}

    std::optional<xmlError> first_;
    std::string firstMessage_;
    std::optional<ParseFailure> undeclaredEntity_;
    xmlStructuredErrorFunc previousStructured_;
    void* previousStructuredContext_;
    xmlGenericErrorFunc previousGeneric_;
    void* previousGenericContext_;
};

struct ParserContextDeleter {
    void operator()(xmlParserCtxtPtr context) const { xmlFreeParserCtxt(context); }
};
using ParserContext = std::unique_ptr<xmlParserCtxt, ParserContextDeleter>;

// Gives the document the name document-uri() reports.
void SetSourceName(xmlDocPtr document, const std::string& name);

// Puts the element in no namespace when it is in the default one, so that unprefixed names in
// XPath find it.
inline void DetachDefaultNamespace(xmlNodePtr element) {
    if (element->ns != nullptr && element->ns->prefix == nullptr)
        element->ns = nullptr;
}

// Text of an error message without the line break the library ends it with.
std::string TrimMessage(const char* message);

// Why a parse failed: the first error captured, else the parser's last one.
ParseFailure FailureFrom(const ErrorCapture& capture, const xmlError* fallback);
// Why a parse failed for this error, told in these words (the error's own, trimmed).
ParseFailure FailureFrom(const xmlError& error, const std::string& message);

// Why a parse by the tree parser gave no document, or nothing when it gave a complete one. The
// parser takes a NUL character after the root element for the end of its input and calls the
// document complete without reading on; that is refused here, as the reader refuses it.
std::optional<ParseFailure> TreeParseFailure(const ErrorCapture& capture, xmlParserCtxtPtr context,
                                             const xmlDoc* document);

// Parser options shared by everything that reads sources. Entities are expanded in place (an
// entity reference node would hide its text from XPath); CDATA sections become text, merged with
// the text around them, as XPath sees character data; attributes defaulted by the internal subset
// are added, as XPath counts them specified (the option also asks for the external subset, which
// the entity loader gives only from the local disk); nothing is fetched from the network; long files report
// true line numbers. White space is all kept here and pruned by one rule afterwards (see
// WhiteSpaceRule.h): the library's own pruning guesses from what it has read so far. Limits
// against entity bombs and oversized nodes stay on: no XML_PARSE_HUGE, but where asked for, and
// then with an EntityExpansionGuard.
constexpr int kParseOptions =
    XML_PARSE_NOENT | XML_PARSE_NOCDATA | XML_PARSE_DTDATTR | XML_PARSE_NONET | XML_PARSE_BIG_LINES | XML_PARSE_COMPACT;

} // namespace quintarel::xml::detail
