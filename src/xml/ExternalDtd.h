#pragma once

// Internal to the XML service layer: what a parse reads of the DTD a document names outside itself.

#include "xml/ParserSetup.h"

#include <optional>

namespace quintarel::xml::detail {

// While it lives, parses on this thread may read a local external DTD subset for its declarations
// (when allowed), and a reference to an entity in another file, never read, is noted.
class ExternalDtdScope {
public:
    explicit ExternalDtdScope(bool allowed);
    ~ExternalDtdScope();
    ExternalDtdScope(const ExternalDtdScope&) = delete;
    ExternalDtdScope& operator=(const ExternalDtdScope&) = delete;

    bool allowed() const { return allowed_; }
    // True the first time: the parse asks for the DTD subset itself before anything it names.
    bool openSubset();
    // Notes an external general entity that was not read, the first one.
    void refuse(const char* url);
    const std::optional<ParseFailure>& refused() const { return refused_; }

private:
    bool allowed_;
    bool subsetOpened_ = false;
    std::optional<ParseFailure> refused_;
    ExternalDtdScope* previous_;
};

// A reference the parse could not expand, which refuses the source: to an entity that nothing
// read declares, or to one in another file; or nothing.
std::optional<ParseFailure> UnresolvedReference(const ErrorCapture& capture, const ExternalDtdScope& scope);

// The library's external entity loader. Sources are read-only data from anywhere: of what they
// name outside themselves only a DTD subset on the local disk is read, while an ExternalDtdScope on
// this thread allows it.
xmlParserInputPtr LoadLocalDtd(const char* url, const char* id, xmlParserCtxtPtr context);

} // namespace quintarel::xml::detail
