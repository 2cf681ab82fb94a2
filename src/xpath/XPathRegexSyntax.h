#pragma once

#include "common/Expected.h"

#include <string>
#include <string_view>

namespace quintarel {

// How XPath's flags change the reading of a pattern (the others, i and m, are matching options).
struct XPathRegexReading {
    bool dotAll = false;           // s: "." matches every character, line ends too
    bool ignoreWhiteSpace = false; // x: white space outside character classes is left out
};

// `pattern`, written in XPath's regular-expression dialect, as a PCRE2 pattern that matches the same
// strings when compiled with PCRE2_UTF, PCRE2_UCP and PCRE2_MATCH_UNSET_BACKREF. What XPath has and
// PCRE2 lacks is spelt out (block escapes, name characters, class subtraction, "\w" as XPath defines
// it); what PCRE2 has and XPath lacks (look-around, "\b", possessive quantifiers, inline options) is
// an error whose offset is the byte in `pattern` where XPath's grammar breaks.
Expected<std::string, Error> TranslateXPathRegex(std::string_view pattern, XPathRegexReading reading);

} // namespace quintarel
