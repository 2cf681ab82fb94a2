#pragma once

#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;

namespace quintarel::xml {

enum class NodeKind {
    None,
    Element,
    Attribute,
    Text,
    CData,
    Comment,
    ProcessingInstruction,
    Document,
    Namespace,
    Other
};

// A node of a Document, or none. A non-owning handle: valid while its document holds this content.
class Node {
public:
    Node() = default;
    explicit Node(_xmlNode* node) : node_(node) {}

    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const Node& other) const = default;

    NodeKind kind() const;
    // The qualified name as written (prefix kept); empty for nodes without a name.
    std::string name() const;
    // An attribute's value; a text, CDATA, comment or processing-instruction node's content; for an
    // element or the document, its descendant text and CDATA in document order: XPath's string value
    // over the tree as parsed. Empty for no node.
    std::string text() const;
    // Appends text() to `out` without building a string of its own.
    void appendText(std::string& out) const;

    std::vector<Node> attributes() const;
    // The attribute of that qualified name, or none.
    Node attribute(std::string_view name) const;
    std::vector<Node> children() const;
    // The first child element of that qualified name, or none.
    Node childElement(std::string_view name) const;

    // Building (elements only): appends a new last child element and returns it.
    Node appendElement(std::string_view name);
    // Sets or replaces an attribute.
    void setAttribute(std::string_view name, std::string_view value);
    // The element's content becomes exactly this one piece of character data.
    void setText(std::string_view value);

    _xmlNode* raw() const { return node_; }

private:
    _xmlNode* node_ = nullptr;
};

} // namespace quintarel::xml
