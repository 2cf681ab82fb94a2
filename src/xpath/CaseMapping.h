#pragma once

#include <string>
#include <string_view>

namespace quintarel {

// UTF-8 text in upper or lower case by Unicode's full, language-neutral case mappings (ICU's root
// locale): "é" and "É" map to each other, "ß" becomes "SS" in upper case, one character may become
// several. Should the mapping fail, the text comes back unchanged.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// The text by Unicode's default case folding, for comparing without regard to case: "É" and "é"
// fold alike, "ß" and "SS" both to "ss". ASCII letters fold to lower case.
std::string FoldedCase(std::string_view text);

} // namespace quintarel
