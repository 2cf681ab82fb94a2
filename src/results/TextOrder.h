#pragma once

#include <string_view>

namespace quintarel {

// The program's text order: bytes compared one by one with only 'a'..'z' folded to 'A'..'Z'
// (other bytes, UTF-8 sequences included, compare by their unsigned value); a text that is a
// prefix of another comes first. Negative, zero or positive, like strcmp.
int CompareText(std::string_view left, std::string_view right);

} // namespace quintarel
