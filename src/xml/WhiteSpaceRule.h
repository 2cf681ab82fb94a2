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

// Whether the text is only XML white space (space, tab, CR, LF), or empty.
bool IsBlankText(const xmlChar* text);

// Removes the white space that is not content from every element of the subtree, `top` included
// (`top` may be the document node).
void DropIgnorableWhiteSpace(xmlNodePtr top);

// Removes the white space that is not content from each element as the parser closes it, so a
// tree never holds the white space of the whole file at once. Lives across one parse with the
// context; finish() then takes care of what the parser built apart (entity replacement text).
class WhiteSpacePruning {
public:
    explicit WhiteSpacePruning(xmlParserCtxtPtr context);
    WhiteSpacePruning(const WhiteSpacePruning&) = delete;
    WhiteSpacePruning& operator=(const WhiteSpacePruning&) = delete;

    void finish(xmlDocPtr document);

private:
    static void EndElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri);

    xmlParserCtxtPtr context_;
    bool missedSome_ = false;
};

} // namespace quintarel::xml::detail
