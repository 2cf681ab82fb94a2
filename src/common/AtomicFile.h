#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace quintarel {

// Writes a file through a temporary sibling that is renamed over the target only when every byte
// is on disk, so a failed write never leaves half a file and never destroys the previous one.
// `write` fills the stream; returns an empty string on success, otherwise the reason it failed
// (the target is then untouched and no temporary file remains).
std::string WriteFileAtomically(const std::filesystem::path& target, const std::function<void(std::ostream&)>& write);

// The same for a writer that needs a file path of its own (such as a library that saves by name):
// `write` gets the temporary path and returns an empty string on success or its reason.
std::string ReplaceFileAtomically(const std::filesystem::path& target,
                                  const std::function<std::string(const std::filesystem::path&)>& write);

} // namespace quintarel
