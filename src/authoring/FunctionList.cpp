#include "authoring/FunctionList.h"

namespace quintarel {

const std::vector<FunctionGroup>& FunctionGroups() {
    static const std::vector<FunctionGroup> groups = {
        {"Number functions", {"ceiling ( number )", "floor ( number )", "round ( number )", "sum ( node-set )"}, {}},
        {"String functions",
         {"concat ( string1, string2, string3 ... )", "contains ( string, substring )", "normalize-space ( string )",
          "starts-with ( string, substring )", "string-length ( string )", "substring ( string, start, len )",
          "substring-after ( string, after )", "substring-before ( string, before ) ", "text ()",
          "translate ( string, findsymbols, replacesymbols ) "},
         {}},
        {"More functions",
         {"abs ( number )", "avg ( node-set )", "document-uri ( node )", "ends-with ( string, substring )",
          "lower-case ( string )", "matches ( string, pattern, flags )", "max ( node-set )", "min ( node-set )",
          "replace ( string, pattern, replacement, flags )", "string-join ( node-set, separator )",
          "upper-case ( string )"},
         {"The number without its sign", "The average of the nodes' numbers; nothing for no nodes",
          "The path of the source file the node came from, or \"Clipboard\"",
          "Whether the string ends with the substring", "The string in lower case (all Unicode letters)",
          "Whether the regular expression matches the string; flags i, m, s, x",
          "The largest of the nodes' numbers; nothing for no nodes",
          "The smallest of the nodes' numbers; nothing for no nodes",
          "The string with every match of the pattern replaced; $1 is the first group",
          "The nodes' strings joined with the separator between them",
          "The string in upper case (all Unicode letters; \"ß\" becomes \"SS\")"}},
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
