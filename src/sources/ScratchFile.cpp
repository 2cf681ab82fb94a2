#include "sources/ScratchFile.h"

#include "common/AtomicFile.h"

namespace quintarel {

std::string ScratchFileText(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.append(text.substr(start)).append("\r\n");
            break;
        }
        lines.append(text.substr(start, end - start)).append("\r\n");
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

Status WriteScratchFile(const std::filesystem::path& path, std::string_view clipboardText) {
    const std::string text = ScratchFileText(clipboardText);
    return WriteFileAtomically(path, [&](std::ostream& out) { out << text; });
}

} // namespace quintarel
