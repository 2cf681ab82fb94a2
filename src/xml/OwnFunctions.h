#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace quintarel::xml {

// Every function we implement, as the prefix it is called with ("" for none) and its name, whether
// or not the catalogue lists it: only what the catalogue lists is registered.
std::vector<std::pair<std::string_view, std::string_view>> OwnFunctionNames();

} // namespace quintarel::xml
