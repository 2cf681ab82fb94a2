#pragma once

// Internal to the XML service layer: the one header that brings in the library's own headers.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <optional>
#include <string>

namespace quintarel::xml::detail {

// Sets up the library once per process: the refusing external entity loader and quiet defaults.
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

private:
    static void Record(void* capture, xmlErrorPtr error);
    static void Ignore(void*, const char*, ...) {}

    std::optional<xmlError> first_;
    std::string firstMessage_;
    xmlStructuredErrorFunc previousStructured_;
    void* previousStructuredContext_;
    xmlGenericErrorFunc previousGeneric_;
    void* previousGenericContext_;
};

// Text of an error message without the line break the library ends it with.
std::string TrimMessage(const char* message);

} // namespace quintarel::xml::detail
