/*
 * Loads a strings file whole and parses it, guessing the encoding from the bytes: valid UTF-8 is
 * taken as such, and the code page is used only for the rest.
 */
#include "lang/StringsFile.h"

#include "common/ReadOnlyFile.h"
#include "common/TextDecoder.h"
#include "common/Utf8.h"

namespace quintarel {

Expected<IniFile> ReadStringsFile(const std::filesystem::path& path, const std::string& codePage) {
    Expected<ReadOnlyFile> file = ReadOnlyFile::Open(path);
    if (!file)
        return std::move(file).error();
    // Checked before the read, so the size also bounds the memory taken; exactly 1 MB still
    // passes.
    if (file->size() > kLargestStringsFile)
        return Error::of(Error::Kind::Limit, "larger than " + std::to_string(kLargestStringsFile >> 20) + " MB");
    const std::string bytes = file->read(0, static_cast<std::size_t>(file->size()));
    if (bytes.size() != file->size())
        return Error::of(Error::Kind::Unreadable, "it could not be read to its end");
    // Plain ASCII passes this test too, so such a file reads the same under any code page.
    if (IsValidUtf8(bytes))
        return IniFile::Parse(bytes);
    TextDecoder decoder(codePage);
    return IniFile::Parse(decoder.decode(bytes, true));
}

} // namespace quintarel
