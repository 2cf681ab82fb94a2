#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quintarel {

// The clipboard's text as the scratch file holds it: cut at its first NUL, split into lines at
// CR LF, lone CR and lone LF, and every line followed by CR LF. An empty text stays empty.
std::string ScratchFileText(std::string_view clipboardText);

// Writes ScratchFileText (UTF-8) to `path`, replacing the file only when complete. Returns an empty
// string on success, otherwise the reason.
std::string WriteScratchFile(const std::filesystem::path& path, std::string_view clipboardText);

} // namespace quintarel
