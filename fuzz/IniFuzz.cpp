// A strings file from the input, read as start-up reads it.
#include "FuzzCheck.h"
#include "lang/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quintarel;
    const IniFile file = IniFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const char* name : {"frmMain", "frmColumn", "s", ""}) {
        const IniSection section = file.section(name);
        for (const auto& [key, value] : section.pairs()) {
            // Only a key's first occurrence counts, so looking it up gives the value listed.
            fuzz::Require(section.valueOf(key) == value, "a key looks up another value than its own", key);
            (void)ExpandDoubleTabs(value);
        }
    }
    return 0;
}
