/*
 * Words an XPath error for people, turning its byte offset into a character position counted from
 * 1.
 */
#include "query/XPathError.h"

namespace quintarel {

std::size_t XPathError::characterPosition() const {
    if (!offset)
        return 0;
    std::size_t characters = 0;
    // UTF-8 continuation bytes (10xxxxxx) are not counted: offset 3 in "éa]" has two characters
    // before it, giving position 3.
    for (std::size_t i = 0; i < *offset && i < expression.size(); ++i)
        if ((static_cast<unsigned char>(expression[i]) & 0xC0) != 0x80)
            ++characters;
    return characters + 1;
}

std::string XPathError::describe() const {
    if (expression.empty() && !offset)
        return message + ".";
    std::string text = message;
    if (offset)
        text += " at character " + std::to_string(characterPosition()) + " of the expression";
    else
        text += " in the expression";
    return text + " \"" + expression + "\".";
}

} // namespace quintarel
