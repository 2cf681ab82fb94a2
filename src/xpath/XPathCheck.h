#pragma once

#include "common/Expected.h"
#include "xpath/XPathError.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

// A namespace prefix that an expression's name test uses, and where.
struct PrefixUse {
    std::string prefix;
    std::size_t offset = 0;
};

// What the check learns of an expression it accepts.
struct XPathFacts {
    std::vector<PrefixUse> prefixes; // in order of appearance; "xml" left out (always bound)
    // False when the expression may reach outside the subtree of its context node: an absolute
    // path, "..", the parent, ancestor, preceding, following or namespace axes, id() or lang().
    bool staysInside = true;
    // False when it may read more outside that subtree than its ancestors' tags (ReadsOnlyAncestorTags).
    bool readsOnlyAncestorTags = true;
    bool callsPrefixedFunctions = false; // str:, math:, ... resolved through the prefix's binding
};

// Finds, before anything is evaluated, the faults the XML library only reports when evaluation
// happens to reach them (and so would miss on documents where it does not): unknown functions,
// wrong argument counts, unclosed parentheses, variable references (none are ever bound) and
// regular expressions, flags and replacements written as literals that would be refused.
// Also lists the namespace prefixes of name tests. Expects text the library has compiled.
Expected<XPathFacts, XPathError> CheckXPath(std::string_view expression);

} // namespace quintarel
