#pragma once

#include <string>
#include <string_view>

namespace quintarel {

// Appends `text` as XML character data (or, with `attribute`, as a double-quoted attribute value):
// what markup would take for its own is escaped, CR is kept as a reference (a parser turns a written
// CR into LF), and in an attribute so are TAB and LF (a parser turns them into spaces); what XML 1.0
// cannot hold (control characters, bytes that make no UTF-8 character) becomes U+FFFD.
void AppendXmlEscaped(std::string_view text, bool attribute, std::string& out);

} // namespace quintarel
