#include "xml/HtmlSources.h"

#include "common/Text.h"

#include <string>
#include <string_view>

namespace quintarel::xml {

bool HasHtmlName(const std::filesystem::path& path) {
    const std::string name = LowerAscii(path.filename().string());
    std::string_view page = name;
    // The content is decompressed whatever the name says; what it holds is named under the suffix.
    for (std::string_view compressed : {".gz", ".xz", ".bz2", ".zst"})
        if (page.ends_with(compressed)) {
            page.remove_suffix(compressed.size());
            break;
        }
    return page.ends_with(".html") || page.ends_with(".htm");
}

Decoding DecodingByName(const std::filesystem::path& path, Decoding otherwise) {
    return HasHtmlName(path) ? Decoding::Html : otherwise;
}

} // namespace quintarel::xml
