#pragma once

#include "xml/XmlDocument.h"
#include "sources/NameList.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace quintarel {

struct SourceNames {
    NameList elements;
    NameList attributes;
};

// Adds the qualified names of the file's elements and of their attributes (an element's attributes
// taken last to first; never a name beginning with "xmlns" in any case) to `names`. A file that is
// missing or not well-formed adds nothing and says nothing; so does a scan stopped by `cancel`.
void CollectNames(const std::filesystem::path& path, xml::Decoding decoding, SourceNames& names,
                  const std::atomic<bool>* cancel = nullptr);

// The names of the first eleven sources, in list order, as the preview gathers them; a source named
// as an HTML page (xml::HasHtmlName) is read as one.
SourceNames CollectNamesOfSources(const std::vector<std::string>& paths, xml::Decoding decoding,
                                  const std::atomic<bool>* cancel = nullptr);

} // namespace quintarel
