#include "xml/RowCallbacks.h"

#include "xml/ParserSetup.h"
#include "xml/WhiteSpaceRule.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/hash.h>
#include <libxml/pattern.h>
#include <libxml/valid.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace quintarel::xml::detail {
namespace {

void ScanForMarkup(void* payload, void* found, const xmlChar*) {
    const auto* entity = static_cast<const xmlEntity*>(payload);
    if (entity->etype == XML_EXTERNAL_GENERAL_PARSED_ENTITY ||
        (entity->etype == XML_INTERNAL_GENERAL_ENTITY && entity->content != nullptr &&
         std::strchr(reinterpret_cast<const char*>(entity->content), '<') != nullptr))
        *static_cast<bool*>(found) = true;
}

// Whether a general entity the document declares may hold markup. The parser links replacement
// text of more than one node into the tree where it is first referenced and copies it from there at
// the next reference, so letting the tree go as it is read would leave the entity pointing at freed
// nodes. Text alone, references to characters and other entities included, makes one text node.
bool EntitiesMayHoldMarkup(const xmlDoc* document) {
    bool found = false;
    for (const xmlDtd* subset : {document->intSubset, document->extSubset})
        if (subset != nullptr && subset->entities != nullptr)
            xmlHashScan(static_cast<xmlHashTablePtr>(subset->entities), ScanForMarkup, &found);
    return found;
}

// As many freed nodes of each kind as the parser keeps for reuse, as the library's reader keeps.
constexpr int kMostKept = 100;

void FreeText(xmlDictPtr dictionary, const xmlChar* text) {
    if (text != nullptr && (dictionary == nullptr || xmlDictOwns(dictionary, text) == 0))
        xmlFree(const_cast<xmlChar*>(text));
}

// Puts a freed node on one of the parser's lists of free nodes, or frees it when the list is full.
template <typename FreedNode> void Keep(FreedNode* node, FreedNode*& list, int& count) {
    if (count < kMostKept) {
        node->next = list;
        list = node;
        ++count;
    } else {
        xmlFree(node);
    }
}

void Release(xmlParserCtxtPtr parser, xmlNodePtr node);

void ReleaseList(xmlParserCtxtPtr parser, xmlNodePtr node) {
    while (node != nullptr) {
        xmlNodePtr next = node->next;
        Release(parser, node);
        node = next;
    }
}

void ReleaseAttribute(xmlParserCtxtPtr parser, xmlAttrPtr attribute) {
    if (attribute->atype == XML_ATTRIBUTE_ID && attribute->doc != nullptr)
        xmlRemoveID(attribute->doc, attribute);
    ReleaseList(parser, attribute->children);
    FreeText(parser->dict, attribute->name);
    Keep(attribute, parser->freeAttrs, parser->freeAttrsNr);
}

// Frees a node that is out of the tree, its subtree with it, as xmlFreeNode does, except that
// element, text and attribute nodes go to the parser's lists of free nodes: its callbacks take new
// nodes from there, so that a row's nodes are not made anew for every row.
void Release(xmlParserCtxtPtr parser, xmlNodePtr node) {
    if (node->type == XML_ELEMENT_NODE) {
        ReleaseList(parser, node->children);
        for (xmlAttrPtr attribute = node->properties; attribute != nullptr;) {
            xmlAttrPtr next = attribute->next;
            ReleaseAttribute(parser, attribute);
            attribute = next;
        }
        if (node->nsDef != nullptr)
            xmlFreeNsList(node->nsDef);
        FreeText(parser->dict, node->name);
    } else if (node->type == XML_TEXT_NODE) {
        // Short text lives in the node itself.
        if (node->content != reinterpret_cast<xmlChar*>(&node->properties))
            FreeText(parser->dict, node->content);
    } else {
        xmlFreeNode(node);
        return;
    }
    Keep(node, parser->freeElems, parser->freeElemsNr);
}

} // namespace

RowCallbacks::RowCallbacks(const std::string& sourceName, const RowPattern& pattern, const RowVisitor& row,
                           const ReadControl& control)
    : sourceName_(sourceName), pattern_(pattern), row_(row), control_(control) {}

RowCallbacks::~RowCallbacks() = default;

RowCallbacks::Outcome RowCallbacks::run(xmlParserCtxtPtr context) {
    context_ = context;
    context->_private = this;
    library_ = *context->sax;
    context->sax->startElementNs = &StartElement;
    context->sax->endElementNs = &EndElement;
    context->sax->characters = &Characters;
    context->sax->ignorableWhitespace = &IgnorableWhiteSpace;
    context->sax->comment = &Comment;
    context->sax->processingInstruction = &Instruction;
    const int parsed = xmlParseDocument(context);
    if (!document_)
        document_.reset(context->myDoc);
    context->myDoc = nullptr;
    if (needsReader_)
        return Outcome::NeedsReader;
    if (stopped_)
        return Outcome::Stopped;
    // The parser takes a NUL character after the root element for the end of its input.
    const xmlParserInputPtr input = context->input;
    if (parsed < 0 || !context->wellFormed || (input != nullptr && input->cur != nullptr && input->cur < input->end))
        return Outcome::Failed;
    return Outcome::Ended;
}

RowCallbacks* RowCallbacks::Own(void* context) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    auto* self = static_cast<RowCallbacks*>(parser->_private);
    return parser == self->context_ ? self : nullptr;
}

RowCallbacks& RowCallbacks::Any(void* context) {
    return *static_cast<RowCallbacks*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

void RowCallbacks::StartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                                int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                                const xmlChar** attributes) {
    RowCallbacks* self = Own(context);
    if (self != nullptr && !std::exchange(self->rootSeen_, true) && EntitiesMayHoldMarkup(self->context_->myDoc)) {
        self->needsReader_ = true;
        xmlStopParser(self->context_);
        return;
    }
    Any(context).library_.startElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                                         defaultedCount, attributes);
    if (self != nullptr && self->context_->node != nullptr)
        self->started(self->context_->node);
}

void RowCallbacks::started(xmlNodePtr element) {
    const int depth = ++depth_;
    shallowest_ = std::min(shallowest_, depth);
    DetachDefaultNamespace(element);
    if (xmlPatternMatch(pattern_.raw(), element) == 1)
        rows_.push_back({element, RowPlace{depth, std::exchange(shallowest_, INT_MAX)}});
}

void RowCallbacks::EndElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
    RowCallbacks* self = Own(context);
    xmlNodePtr element = self != nullptr ? self->context_->node : nullptr;
    Any(context).library_.endElementNs(context, localName, prefix, uri);
    if (self != nullptr && element != nullptr)
        self->ended(element);
}

void RowCallbacks::ended(xmlNodePtr element) {
    shallowest_ = std::min(shallowest_, depth_--);
    if (!rows_.empty() && rows_.front().element != element)
        return; // kept with the row it is in
    if (!rows_.empty()) {
        DropIgnorableWhiteSpace(element);
        if (!evaluator_) {
            document_.reset(context_->myDoc);
            SetSourceName(document_.get(), sourceName_);
            evaluator_ = std::make_unique<XPathEvaluator>(document_.get());
            evaluator_->stopWhen(control_.stop);
        }
        for (const PendingRow& row : rows_)
            if (!row_(*evaluator_, Node(row.element), row.place)) {
                stopped_ = true;
                xmlStopParser(context_);
                break;
            }
        rows_.clear();
    }
    // The root stays, as the document's element; anything else is done with.
    if (element->parent != nullptr && element->parent->type == XML_ELEMENT_NODE) {
        xmlUnlinkNode(element);
        Release(context_, element);
    }
}

void RowCallbacks::Characters(void* context, const xmlChar* text, int length) {
    RowCallbacks& self = Any(context);
    if (self.builds(context))
        self.library_.characters(context, text, length);
}

void RowCallbacks::IgnorableWhiteSpace(void* context, const xmlChar* text, int length) {
    RowCallbacks& self = Any(context);
    if (self.builds(context))
        self.library_.ignorableWhitespace(context, text, length);
}

void RowCallbacks::Comment(void* context, const xmlChar* text) {
    RowCallbacks& self = Any(context);
    if (self.builds(context))
        self.library_.comment(context, text);
}

void RowCallbacks::Instruction(void* context, const xmlChar* target, const xmlChar* data) {
    RowCallbacks& self = Any(context);
    if (self.builds(context))
        self.library_.processingInstruction(context, target, data);
}

} // namespace quintarel::xml::detail
