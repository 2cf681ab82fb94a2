#include "authoring/FunctionList.h"

namespace quintarel {

const std::vector<FunctionGroup>& FunctionGroups() {
    static const std::vector<FunctionGroup> groups = {
        {"Number functions", {"ceiling ( number )", "floor ( number )", "round ( number )", "sum ( node-set )"}},
        {"String functions",
         {"concat ( string1, string2, string3 ... )", "contains ( string, substring )",
          "ends-with ( string, substring )", "normalize-space ( string )", "starts-with ( string, substring )",
          "string-length ( string )", "substring ( string, start, len )", "substring-after ( string, after )",
          "substring-before ( string, before ) ", "text ()", "translate ( string, findsymbols, replacesymbols ) "}},
    };
    return groups;
}

std::string FunctionCallText(std::string_view shown) {
    std::string_view name = shown.substr(0, shown.find('('));
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return "()";
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    return std::string(name) + "()";
}

} // namespace quintarel
