#pragma once

#include <string>

namespace quintarel::test {

// What is wrong with the tokens of `line` (bytes, each a code unit) lexed from every state, and
// with the states the lexer leaves in when it only follows them; empty when nothing is.
std::string LexedFaults(const std::string& line);

} // namespace quintarel::test
