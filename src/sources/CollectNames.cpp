/*
 * Gathers element and attribute names from XML sources into one pair of lists. The outer function
 * walks the paths and passes the same accumulator to each per-file scan, which fills lists of its
 * own and merges them at the end, so a file counts whole or not at all.
 */
#include "sources/CollectNames.h"

#include "common/Text.h"

#include "xml/HtmlSources.h"
#include "xml/XmlScan.h"

#include <algorithm>
#include <cctype>

namespace quintarel {
namespace {

constexpr std::size_t kSourcesToHarvest = 11;

bool IsNamespaceDeclaration(std::string_view name) {
    return StartsWithFoldedAscii(name, "xmlns");
}

} // namespace

void CollectNames(const std::filesystem::path& path, xml::Decoding decoding, SourceNames& names, std::stop_token stop) {
    // A file that does not parse contributes nothing, as if it had been loaded whole first.
    SourceNames found;
    bool stopped = false;
    auto scanned = xml::ScanElements(
        path, decoding, [&](std::string_view element, const std::vector<std::string_view>& attributes) {
            found.elements.add(element);
            for (auto attribute = attributes.rbegin(); attribute != attributes.rend(); ++attribute)
                if (!IsNamespaceDeclaration(*attribute))
                    found.attributes.add(*attribute);
            // Polled once per element; the flag lets the check below drop the partial names
            // whatever the scan itself reports.
            stopped = stop.stop_requested();
            return !stopped;
        });
    if (!scanned || stopped)
        return;
    for (const std::string& element : found.elements.names())
        names.elements.add(element);
    for (const std::string& attribute : found.attributes.names())
        names.attributes.add(attribute);
}

SourceNames CollectNamesOfSources(const std::vector<std::string>& paths, xml::Decoding decoding, std::stop_token stop) {
    SourceNames names;
    // A file that yields nothing still uses up a place: with twelve paths the last is not read
    // even if the first is missing.
    for (std::size_t i = 0; i < paths.size() && i < kSourcesToHarvest; ++i) {
        if (stop.stop_requested())
            break;
        CollectNames(paths[i], xml::DecodingByName(paths[i], decoding), names, stop);
    }
    return names;
}

} // namespace quintarel
