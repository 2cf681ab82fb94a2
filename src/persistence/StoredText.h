#pragma once

#include "xml/XmlNode.h"

#include <string>
#include <string_view>

namespace quintarel {

// Text as the program's own files store it. XML 1.0 cannot hold NUL, the control characters other
// than TAB, LF and CR, U+FFFE, U+FFFF or bytes that are not UTF-8: a file holding them would not
// parse again, and a NUL would cut the text short. Each such byte is written as the noncharacter
// U+FDD0 (which Unicode keeps for a program's internal use) followed by the byte in two upper-case
// hex digits, "\x0C" becoming "\uFDD0" "0C"; U+FDD0 itself is written byte by byte the same way.
// Every other text is stored as it stands, so files without such characters read as they always did.
std::string EscapeStoredText(std::string_view text);
// The text EscapeStoredText was given. U+FDD0 without two hex digits after it stays as it is.
std::string UnescapeStoredText(std::string_view text);

// Sets the element's content to the text, escaped.
void SetStoredText(xml::Node element, std::string_view text);
// The element's text and CDATA, white space included, unescaped; empty for no element.
std::string StoredText(xml::Node element);

} // namespace quintarel
