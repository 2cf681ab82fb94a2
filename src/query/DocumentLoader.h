#pragma once

#include "query/XmlDocument.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quintarel {

// A source document as the query run sees it: default namespaces detached so that unprefixed
// name tests match, and the prefixes the document declares, to bind them in expressions.
struct QueryDocument {
    xml::Document document;
    std::vector<xml::PrefixDeclaration> prefixes;
};

using LoadFailure = xml::ParseFailure;

// Loads one source file into `target`, replacing what it held. Returns true when it now holds the
// file's content. Never shows or throws anything: false when no target is given, the file is
// missing or unreadable, not well-formed, or past the parser's safety limits; `failure` (when
// given) keeps the reason, and the target is then empty.
bool LoadDocument(QueryDocument* target, const std::filesystem::path& path, LoadFailure* failure = nullptr,
                  xml::Decoding decoding = xml::Decoding::ByDeclaration, const xml::ReadControl& control = {});

} // namespace quintarel
