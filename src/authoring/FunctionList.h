#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

struct FunctionGroup {
    std::string caption;
    std::vector<std::string> functions; // call forms with their parameter names, as shown
};

// The function picker's fixed tree, in display order (sorted by text).
const std::vector<FunctionGroup>& FunctionGroups();

// What choosing a function inserts: its name (the text before the first "(", without blanks at
// either end) followed by "()".
std::string FunctionCallText(std::string_view shown);

} // namespace quintarel
