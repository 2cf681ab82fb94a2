/*
 * Gives a test its own uniquely named folder, and writes and reads whole files in binary mode so
 * that no byte is translated on the way.
 */
#include "TestFiles.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>

namespace quintarel::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quintarel-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, which is why it gets a writable string; afterwards
    // pattern holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The owner's rights come back first, or a folder the test made read-only could not be
    // emptied. The error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& name, std::string_view bytes) const {
    std::filesystem::path file = path_ / name;
    // The name may hold subfolders: "sub/a.xml" creates "sub" first.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::string TempDir::read(const std::string& name) const {
    return ReadFile(path_ / name);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

} // namespace quintarel::test
