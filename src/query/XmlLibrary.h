#pragma once

// Internal to the XML service layer: the one header that brings in the library's own headers.

#include "common/DecompressingReader.h"
#include "query/AttributeCounter.h"
#include "query/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdio>
#include <filesystem>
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

// Gives the document the name document-uri() reports.
void SetSourceName(xmlDocPtr document, const std::string& name);

// Text of an error message without the line break the library ends it with.
std::string TrimMessage(const char* message);

// Why a parse failed: the first error captured, else the parser's last one.
ParseFailure FailureFrom(const ErrorCapture& capture, const xmlError* fallback);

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

struct ReaderDeleter {
    void operator()(xmlTextReaderPtr reader) const { xmlFreeTextReader(reader); }
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using SourceFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens a source for reading, or says why it cannot be read.
Expected<SourceFile, ParseFailure> OpenSource(const std::filesystem::path& path);

// An open source as the library's parsers read it: its content, decompressed when it is gzip or xz.
struct SourceInput {
    SourceInput() : SourceInput(nullptr, {}) {}
    SourceInput(std::FILE* source, ReadControl readControl)
        : file(source), control(std::move(readControl)), content(source),
          attributes(control.options.maxAttributesPerElement()) {}

    // Why the content ended before its end: compressed data that is damaged or cut short, or an
    // element with too many attributes.
    std::optional<ParseFailure> damage() const;

    std::FILE* file;
    ReadControl control;
    DecompressingReader content;
    AttributeCounter attributes; // fed every byte read
};

// A reader over an open source, with what it reads from.
struct SourceReader {
    SourceFile file;
    SourceInput input;
    std::unique_ptr<xmlTextReader, ReaderDeleter> reader;
};

// A reader over the file, decoded as asked, or why the file cannot be opened or the reader not made.
Expected<std::unique_ptr<SourceReader>, ParseFailure> OpenReader(const std::filesystem::path& path, Decoding decoding,
                                                                 const ReadControl& control);

// Sources up to this size are read whole, in one go, and parsed from memory: a small file then
// costs two reads instead of one per few kilobytes. Larger ones are read piece by piece, so that a
// cancel stops their parse at once and their bytes are never held beside their tree.
constexpr std::size_t kReadWholeUpTo = 1 << 20;

// Reads the whole content of an open source that holds at most kReadWholeUpTo bytes into `bytes`
// (counted as read) and returns true; returns false, having read nothing, when it is larger or the
// read is cancelled, for the parser to read it piece by piece.
Expected<bool, ParseFailure> ReadSmallSource(std::FILE* file, const ReadControl& control, std::string& bytes);

// Read and close callbacks over a SourceInput (closing the file is its owner's): reading counts the
// bytes and fails once cancelled, which ends any parse promptly.
int ReadFromSource(void* input, char* buffer, int length);
int KeepSourceOpen(void* input);

} // namespace quintarel::xml::detail
