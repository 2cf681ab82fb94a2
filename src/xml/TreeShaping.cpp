#include "xml/TreeShaping.h"

#include "xml/WhiteSpaceRule.h"

#include <libxml/SAX2.h>

namespace quintarel::xml::detail {

TreeShaping::TreeShaping(xmlParserCtxtPtr context, const TreeReads* reads)
    : context_(context), reads_(reads != nullptr && !reads->everything() ? reads : nullptr), library_(*context->sax) {
    context->_private = this;
    context->sax->endElementNs = &TreeShaping::EndElement;
    if (reads_ == nullptr)
        return;
    xmlSAXHandler& sax = *context->sax;
    sax.startElementNs = &TreeShaping::StartElement;
    if (sax.characters != nullptr)
        sax.characters = &TreeShaping::Characters;
    if (sax.ignorableWhitespace != nullptr)
        sax.ignorableWhitespace = &TreeShaping::IgnorableWhiteSpace;
    if (sax.comment != nullptr)
        sax.comment = &TreeShaping::Comment;
    if (sax.processingInstruction != nullptr)
        sax.processingInstruction = &TreeShaping::Instruction;
}

void TreeShaping::finish(xmlDocPtr document) {
    if (missedSome_ && document != nullptr)
        DropIgnorableWhiteSpace(reinterpret_cast<xmlNodePtr>(document));
}

TreeShaping& TreeShaping::Of(void* context) {
    return *static_cast<TreeShaping*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

UnreadNodes* TreeShaping::unread(xmlParserCtxtPtr parser) {
    if (!unread_ && reads_ != nullptr && parser == context_)
        unread_.emplace(*reads_, context_->dict);
    // Entity replacement text is parsed with a context of its own: its names are ours only when it
    // shares our dictionary.
    return unread_ && parser->dict == context_->dict ? &*unread_ : nullptr;
}

bool TreeShaping::skips(void* parser) {
    return parser == context_ && unread_ && unread_->contentUnread();
}

void TreeShaping::StartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                               int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                               const xmlChar** attributes) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    TreeShaping& self = Of(context);
    UnreadNodes* unread = self.unread(parser);
    if (unread != nullptr && unread->cutsAttributes()) {
        // A copy: the parser frees the values it made by their places in its own array.
        const auto [kept, keptDefaulted] =
            unread->keepRead(attributes, attributeCount, defaultedCount, self.keptAttributes_);
        attributeCount = kept;
        defaultedCount = keptDefaulted;
        attributes = self.keptAttributes_.data();
    }
    self.library_.startElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                                 defaultedCount, attributes);
    if (unread != nullptr && parser == self.context_)
        unread->opened(localName);
}

void TreeShaping::EndElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    TreeShaping& self = Of(context);
    // Entity replacement text is parsed with a context of its own (sharing our handlers and
    // `_private`), under a stand-in root: its elements cannot see their xml:space yet.
    xmlNodePtr element = parser == self.context_ ? parser->node : nullptr;
    if (parser != self.context_)
        self.missedSome_ = true;
    else if (element != nullptr)
        DropIgnorableWhiteSpaceOf(element);
    xmlSAX2EndElementNs(context, localName, prefix, uri);
    if (parser == self.context_ && self.unread_ && self.unread_->closedUnread(element)) {
        // Never read, and holding no element that is: as if it had never been there. Its parent's
        // content is never read either, so the parser adds no text to the child before it.
        xmlUnlinkNode(element);
        xmlFreeNode(element);
    }
}

void TreeShaping::Characters(void* context, const xmlChar* text, int length) {
    TreeShaping& self = Of(context);
    if (!self.skips(context))
        self.library_.characters(context, text, length);
}

void TreeShaping::IgnorableWhiteSpace(void* context, const xmlChar* text, int length) {
    TreeShaping& self = Of(context);
    if (!self.skips(context))
        self.library_.ignorableWhitespace(context, text, length);
}

void TreeShaping::Comment(void* context, const xmlChar* text) {
    TreeShaping& self = Of(context);
    if (!self.skips(context))
        self.library_.comment(context, text);
}

void TreeShaping::Instruction(void* context, const xmlChar* target, const xmlChar* data) {
    TreeShaping& self = Of(context);
    if (!self.skips(context))
        self.library_.processingInstruction(context, target, data);
}

} // namespace quintarel::xml::detail
