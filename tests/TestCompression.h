#pragma once

#include <string>
#include <string_view>

namespace quintarel::test {

// The bytes compressed as a gzip file holds them.
std::string Gzipped(std::string_view bytes);
// The bytes compressed as an xz file holds them.
std::string Xzed(std::string_view bytes);
// The bytes compressed as one bzip2 stream.
std::string Bzip2ed(std::string_view bytes);
// The bytes compressed as one zstd frame.
std::string Zstded(std::string_view bytes);

} // namespace quintarel::test
