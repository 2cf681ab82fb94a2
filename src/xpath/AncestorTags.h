#pragma once

#include <string_view>

namespace quintarel {

// Whether evaluating `expression` from a node reads nothing outside that node's subtree but its
// ancestors' start tags (names, attributes, namespaces), their number and whether they exist:
// `name(..)`, `../@id`, `count(ancestor::*)`, `ancestor::*[1]/@No`. What would read an ancestor's
// other children, text or string value does not qualify, nor does an absolute path, a sibling or
// document-order axis, or id(). Judged from the tokens, cautiously: a form not understood fails.
bool ReadsOnlyAncestorTags(std::string_view expression);

} // namespace quintarel
