#pragma once

#include "sources/NameList.h"
#include "xml/XmlDocument.h"

#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace quintarel {

struct SourceNames {
    NameList elements;
    NameList attributes;
};

// Adds the qualified names of the file's elements and of their attributes (an element's attributes
// taken last to first; never a name beginning with "xmlns" in any case) to `names`. A file that is
// missing or not well-formed adds nothing and says nothing; so does a scan stopped through `stop`.
void CollectNames(const std::filesystem::path& path, xml::Decoding decoding, SourceNames& names,
                  std::stop_token stop = {});

// The names of the first eleven sources, in list order, as the preview gathers them; a source named
// as an HTML page (xml::HasHtmlName) is read as one.
SourceNames CollectNamesOfSources(const std::vector<std::string>& paths, xml::Decoding decoding,
                                  std::stop_token stop = {});

} // namespace quintarel
