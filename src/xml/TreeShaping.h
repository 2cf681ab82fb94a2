#pragma once

// Internal to the XML service layer: what a tree keeps of its source as the parser builds it: no
// white space that is not content (WhiteSpaceRule.h), and nothing the query it is built for can
// never read (UnreadNodes.h).

#include "xml/UnreadNodes.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <optional>
#include <vector>

namespace quintarel::xml::detail {

// Lives across one parse with the context; finish() then takes care of what the parser built
// apart (entity replacement text).
class TreeShaping {
public:
    // `reads` (none: everything) must outlive the parse.
    TreeShaping(xmlParserCtxtPtr context, const TreeReads* reads);
    TreeShaping(const TreeShaping&) = delete;
    TreeShaping& operator=(const TreeShaping&) = delete;

    void finish(xmlDocPtr document);

private:
    static TreeShaping& Of(void* context);
    // The judge of unread nodes for a callback of `parser`, once the parser has its dictionary.
    UnreadNodes* unread(xmlParserCtxtPtr parser);
    // Whether a callback of `parser` brings content that can never be read.
    bool skips(void* parser);

    static void StartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                             int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                             const xmlChar** attributes);
    static void EndElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri);
    static void Characters(void* context, const xmlChar* text, int length);
    static void IgnorableWhiteSpace(void* context, const xmlChar* text, int length);
    static void Comment(void* context, const xmlChar* text);
    static void Instruction(void* context, const xmlChar* target, const xmlChar* data);

    xmlParserCtxtPtr context_;
    const TreeReads* reads_;
    xmlSAXHandler library_;
    std::optional<UnreadNodes> unread_;
    std::vector<const xmlChar*> keptAttributes_;
    bool missedSome_ = false;
};

} // namespace quintarel::xml::detail
