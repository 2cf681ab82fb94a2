#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

struct FunctionGroup {
    std::string caption;
    std::vector<std::string> functions;    // call forms with their parameter names, as shown
    std::vector<std::string> descriptions; // what each function gives, in the same order; empty for XPath 1.0's
};

// The function picker's fixed tree, in display order: XPath 1.0's two groups, then the functions
// beyond it; the functions of each group in the catalogue's order, sorted by text.
const std::vector<FunctionGroup>& FunctionGroups();

// What choosing a function inserts: its name (the text before the first "(", without blanks at
// either end) followed by "()".
std::string FunctionCallText(std::string_view shown);

} // namespace quintarel
