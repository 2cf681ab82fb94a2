#pragma once

#include <string>
#include <string_view>

namespace quintarel {

// UTF-8 text in upper or lower case by Unicode's full, language-neutral case mappings (ICU's root
// locale): "é" and "É" map to each other, "ß" becomes "SS" in upper case, one character may become
// several. Should the mapping fail, the text comes back unchanged.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

} // namespace quintarel
