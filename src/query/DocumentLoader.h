#pragma once

#include "xml/XmlDocument.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

// A source document as the query run sees it: default namespaces detached so that unprefixed
// name tests match, and the prefixes the document declares, to bind them in expressions.
struct QueryDocument {
    xml::Document document;
    std::vector<xml::PrefixDeclaration> prefixes;
};

using LoadFailure = xml::ParseFailure;

// Loads one source file. Never shows or throws anything: the failure says why when the file is
// missing or unreadable, not well-formed, or past the parser's safety limits.
Expected<QueryDocument, LoadFailure> LoadDocument(const std::filesystem::path& path,
                                                  xml::Decoding decoding = xml::Decoding::ByDeclaration,
                                                  const xml::ReadControl& control = {});

// Loads one document's bytes taken out of the file at `path` (see Document::parseBytes) the same way.
Expected<QueryDocument, LoadFailure> LoadDocumentBytes(std::string_view bytes, const std::filesystem::path& path,
                                                       xml::Decoding decoding, const xml::ReadOptions& options);

} // namespace quintarel
