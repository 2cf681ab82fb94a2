/*
 * Lets a producer that can only write to a named file serve a stream: it fills a temporary file,
 * which is then copied to the stream byte for byte.
 */
#include "results/FormatWriters.h"

#include "common/TemporaryFile.h"

#include <fstream>
#include <stdexcept>

namespace quintarel::writers {

void WriteThroughFile(std::string_view what, const std::function<void(const std::string& path)>& make,
                      std::ostream& out) {
    auto file = TemporaryFile::Create("quintarel-export-");
    if (!file)
        throw std::runtime_error(file.error().message);
    const std::string path = file->path().string();
    // The file must be complete when make returns, because it is read back at once.
    make(path);
    std::ifstream made(path, std::ios::binary);
    if (!made)
        throw std::runtime_error("the " + std::string(what) + " could not be read back from " + path);
    out << made.rdbuf();
}

} // namespace quintarel::writers
