/*
 * Reads and edits single nodes of a libxml2 tree through a bare pointer. Null pointers and
 * unfitting node types are tested before the library's child and sibling links are followed: reads
 * then give an empty result and edits do nothing. Names are a prefix and a local part joined by a
 * colon. Text is gathered by appending to one string, so a deep tree needs no intermediate copies.
 */
#include "xml/XmlNode.h"

#include "xml/ParserSetup.h"

#include <cstring>

namespace quintarel::xml {
namespace {

const char* Chars(const xmlChar* text) {
    return reinterpret_cast<const char*>(text);
}

// Null gives an empty string, since std::string must not be built from null. A default namespace
// declaration comes here with a null prefix.
std::string OwnedCopy(const xmlChar* text) {
    return text != nullptr ? std::string(Chars(text)) : std::string();
}

// The library reads a string up to its null character, which a string_view need not have, so
// callers pass a copy.
std::string Nul(std::string_view text) {
    return std::string(text);
}

const xmlChar* Xml(const std::string& text) {
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

void AppendContent(std::string& out, const xmlChar* content) {
    if (content != nullptr)
        out.append(Chars(content));
}

// Descendant text in document order, walked without recursion: documents can nest deeply.
void AppendDescendantText(std::string& out, xmlNodePtr top) {
    xmlNodePtr node = top->children;
    while (node != nullptr) {
        bool descend = false;
        switch (node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            // The white space a tree keeps is content (WhiteSpaceRule.h): string() counts it too.
            AppendContent(out, node->content);
            break;
        case XML_ELEMENT_NODE:
            // A childless element must not be entered: node would become null and the walk would
            // end before its siblings.
            descend = node->children != nullptr;
            break;
        default:
            break;
        }
        if (descend) {
            node = node->children;
            continue;
        }
        // Climbs from a last sibling until an ancestor has a next one. With top a holding element
        // b (text x) and then text y, x climbs to b, whose sibling y follows; y climbs to a and
        // the walk returns, so nothing after top is read.
        while (node != nullptr && node->next == nullptr) {
            node = node->parent;
            if (node == top)
                return;
        }
        if (node != nullptr)
            node = node->next;
    }
}

std::string QualifiedName(xmlNodePtr node) {
    if (node->name == nullptr)
        return {};
    std::string name;
    if (node->ns != nullptr && node->ns->prefix != nullptr &&
        (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE)) {
        name = Chars(node->ns->prefix);
        name += ':';
    }
    name += Chars(node->name);
    return name;
}

bool HasQualifiedName(xmlNodePtr node, std::string_view wanted) {
    const char* local = Chars(node->name);
    if (local == nullptr)
        return false;
    if (node->ns != nullptr && node->ns->prefix != nullptr) {
        std::string_view prefix = Chars(node->ns->prefix);
        // Compares without building the joined name. For "p:item" the sizes are 6 = 1 + 1 + 4. The
        // size test comes first, so the colon's index and the start of substr lie within `wanted`.
        return wanted.size() == prefix.size() + 1 + std::strlen(local) && wanted.starts_with(prefix) &&
               wanted[prefix.size()] == ':' && wanted.substr(prefix.size() + 1) == local;
    }
    return wanted == local;
}

} // namespace

NodeKind Node::kind() const {
    if (node_ == nullptr)
        return NodeKind::None;
    switch (node_->type) {
    case XML_ELEMENT_NODE:
        return NodeKind::Element;
    case XML_ATTRIBUTE_NODE:
        return NodeKind::Attribute;
    case XML_TEXT_NODE:
        return NodeKind::Text;
    case XML_CDATA_SECTION_NODE:
        return NodeKind::CData;
    case XML_COMMENT_NODE:
        return NodeKind::Comment;
    case XML_PI_NODE:
        return NodeKind::ProcessingInstruction;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return NodeKind::Document;
    case XML_NAMESPACE_DECL:
        return NodeKind::Namespace;
    default:
        return NodeKind::Other;
    }
}

std::string Node::name() const {
    if (node_ == nullptr)
        return {};
    // A namespace declaration is an xmlNs behind the node pointer. It shares the place of `type`
    // with xmlNode but not the fields after it, hence the cast before reading on.
    if (node_->type == XML_NAMESPACE_DECL) {
        auto* ns = reinterpret_cast<xmlNsPtr>(node_);
        return OwnedCopy(ns->prefix);
    }
    if (node_->type == XML_DOCUMENT_NODE || node_->type == XML_TEXT_NODE || node_->type == XML_CDATA_SECTION_NODE ||
        node_->type == XML_COMMENT_NODE)
        return {};
    return QualifiedName(node_);
}

std::string Node::text() const {
    std::string out;
    appendText(out);
    return out;
}

void Node::appendText(std::string& out) const {
    if (node_ == nullptr)
        return;
    switch (node_->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
        AppendDescendantText(out, node_);
        break;
    case XML_ATTRIBUTE_NODE:
        // An attribute's value keeps its white space: every piece of it counts.
        for (xmlNodePtr part = node_->children; part != nullptr; part = part->next)
            AppendContent(out, part->content);
        break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        AppendContent(out, node_->content);
        break;
    case XML_NAMESPACE_DECL:
        AppendContent(out, reinterpret_cast<xmlNsPtr>(node_)->href);
        break;
    default:
        break;
    }
}

std::vector<Node> Node::attributes() const {
    std::vector<Node> list;
    // An xmlAttr has no properties field, so the type is tested first. The library keeps namespace
    // declarations in another list, so they do not appear here.
    if (node_ != nullptr && node_->type == XML_ELEMENT_NODE)
        for (xmlAttrPtr attribute = node_->properties; attribute != nullptr; attribute = attribute->next)
            list.emplace_back(reinterpret_cast<xmlNodePtr>(attribute));
    return list;
}

// The prefix is compared as spelled, not by the namespace it stands for: two prefixes bound to one
// URI make different names.
Node Node::attribute(std::string_view name) const {
    if (node_ != nullptr && node_->type == XML_ELEMENT_NODE)
        for (xmlAttrPtr attribute = node_->properties; attribute != nullptr; attribute = attribute->next)
            if (HasQualifiedName(reinterpret_cast<xmlNodePtr>(attribute), name))
                return Node(reinterpret_cast<xmlNodePtr>(attribute));
    return Node();
}

std::vector<Node> Node::children() const {
    std::vector<Node> list;
    if (node_ != nullptr && node_->type != XML_NAMESPACE_DECL)
        for (xmlNodePtr child = node_->children; child != nullptr; child = child->next)
            list.emplace_back(child);
    return list;
}

Node Node::childElement(std::string_view name) const {
    if (node_ != nullptr && node_->type != XML_NAMESPACE_DECL)
        for (xmlNodePtr child = node_->children; child != nullptr; child = child->next)
            if (child->type == XML_ELEMENT_NODE && HasQualifiedName(child, name))
                return Node(child);
    return Node();
}

Node Node::appendElement(std::string_view name) {
    if (node_ == nullptr || node_->type != XML_ELEMENT_NODE)
        return Node();
    // Given no namespace, the library lets the new element inherit its parent's: under a parent
    // with prefix p, "item" reads back as "p:item".
    return Node(xmlNewChild(node_, nullptr, Xml(Nul(name)), nullptr));
}

void Node::setAttribute(std::string_view name, std::string_view value) {
    if (node_ != nullptr && node_->type == XML_ELEMENT_NODE)
        xmlSetProp(node_, Xml(Nul(name)), Xml(Nul(value)));
}

void Node::setText(std::string_view value) {
    if (node_ == nullptr || node_->type != XML_ELEMENT_NODE)
        return;
    // xmlNodeSetContent would read entity references out of the text; this takes it literally.
    xmlNodeSetContent(node_, nullptr);
    // The old children are freed by now, so handles to them are no longer valid. The copy is named
    // because the call needs both its pointer and its size.
    std::string copy = Nul(value);
    xmlNodeAddContentLen(node_, Xml(copy), static_cast<int>(copy.size()));
}

} // namespace quintarel::xml
