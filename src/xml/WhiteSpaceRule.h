#pragma once

// Internal to the XML service layer: which white space a parsed tree keeps, the same whether the
// document is built whole or read row by row.
//
// A text node made only of white space (CDATA merged in, as it is text) is not part of an
// element's content when that content is element-only: child elements, comments or processing
// instructions and no other text. It stays in mixed content, in an element that holds nothing
// else, and wherever xml:space="preserve" holds. When the internal subset declares the element
// with element content or with mixed content, the declaration decides instead.

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace quintarel::xml::detail {

// Whether the node is text (CDATA too), a comment or a processing instruction.
bool IsCharacterDataOrMarkup(xmlNodePtr node);

// Whether the text is only XML white space (space, tab, CR, LF), or empty.
bool IsBlankText(const xmlChar* text);

// Removes the white space that is not content from the element's own children.
void DropIgnorableWhiteSpaceOf(xmlNodePtr element);

// Removes the white space that is not content from every element of the subtree, `top` included
// (`top` may be the document node).
void DropIgnorableWhiteSpace(xmlNodePtr top);

} // namespace quintarel::xml::detail
