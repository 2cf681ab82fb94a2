#pragma once

#include <string_view>
#include <vector>

namespace quintarel {

// Code points from `first` to `last`, both included.
struct CodePointRange {
    char32_t first;
    char32_t last;
};

// The code points of the Unicode block a regular expression names in `\p{IsName}` (`name` without
// "Is", spelt as the block's name without spaces: "BasicLatin", "Latin-1Supplement"); none when no
// block has that name.
std::vector<CodePointRange> UnicodeBlock(std::string_view name);

} // namespace quintarel
