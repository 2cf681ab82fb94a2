#pragma once

#include "common/Expected.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace quintarel {

// The clipboard's text as the scratch file holds it: cut at its first NUL, split into lines at
// CR LF, lone CR and lone LF, and every line followed by CR LF. An empty text stays empty.
std::string ScratchFileText(std::string_view clipboardText);

// Writes ScratchFileText (UTF-8) to `path` with WriteFileAtomically; the error says why not.
Status WriteScratchFile(const std::filesystem::path& path, std::string_view clipboardText);

} // namespace quintarel
