/*
 * Normalises clipboard text into CR LF lines and streams it into an atomic file write.
 */
#include "sources/ScratchFile.h"

#include "common/AtomicFile.h"
#include "common/LineBreaks.h"

namespace quintarel {

std::string ScratchFileText(std::string_view text) {
    // Without a NUL, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    std::string lines = WithCrLf(text);
    // The source text is tested, so "a\n" is not ended twice.
    if (!text.empty() && text.back() != '\r' && text.back() != '\n')
        lines += "\r\n"; // the last line is ended too
    return lines;
}

Status WriteScratchFile(const std::filesystem::path& path, std::string_view clipboardText) {
    const std::string text = ScratchFileText(clipboardText);
    return WriteFileAtomically(path, [&](std::ostream& out) { out << text; });
}

} // namespace quintarel
