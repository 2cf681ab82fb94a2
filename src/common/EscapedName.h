#pragma once

#include <string>
#include <string_view>

namespace quintarel {

// A file name as it may be shown in a line of text: control characters (C0, DEL and C1) and bytes
// that make no UTF-8 character are written as C escapes, `\n`, `\t`, `\033`, `\302\233` (as `ls -b`
// writes them), and a backslash as `\\`, so that a name can neither break a line nor drive a
// terminal, and two names never look alike. Every other character stays as it is.
std::string EscapedName(std::string_view name);

} // namespace quintarel
