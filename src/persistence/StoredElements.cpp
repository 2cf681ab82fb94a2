/*
 * Finds and builds elements for the XML files, so that callers deal in names and plain strings.
 * Lookups tell a missing element from an empty one or gather matches at any depth, while the
 * append functions build the same shapes the readers expect. Text passes through StoredText and
 * SetStoredText in both directions, which keeps the escaping out of the callers' sight.
 */
#include "persistence/StoredElements.h"

#include "persistence/StoredText.h"

namespace quintarel {

std::optional<std::string> RootValue(const xml::Document& document, std::string_view root, std::string_view child) {
    const xml::Node top = document.root();
    if (!top || top.name() != root)
        return std::nullopt;
    // A child that exists but has no content gives an empty string, not nothing.
    const xml::Node value = top.childElement(child);
    return value ? std::optional(StoredText(value)) : std::nullopt;
}

std::vector<xml::Node> ElementsNamed(xml::Node from, std::string_view name, std::string_view parent) {
    struct Pending {
        xml::Node node;
        bool underParent; // its parent element carries the name `parent`
    };
    std::vector<xml::Node> found;
    // A stack of its own instead of recursion: a deeply nested file cannot exhaust the call stack.
    std::vector<Pending> pending;
    const auto pushChildren = [&](xml::Node node) {
        // The document node is no element, so with a parent name given the root element itself can
        // never match.
        const bool isParent = parent.empty() || (node.kind() == xml::NodeKind::Element && node.name() == parent);
        std::vector<xml::Node> children = node.children();
        // Children go on the stack last first, so the first is popped first and its own children
        // land above its siblings. For a(b), c the order is a, b, c, which is document order.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            if (child->kind() == xml::NodeKind::Element)
                pending.push_back({*child, isParent});
    };
    pushChildren(from);
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        if (next.underParent && next.node.name() == name)
            found.push_back(next.node);
        // A match is searched as well, which is how nested elements of the same name are found.
        pushChildren(next.node);
    }
    return found;
}

xml::Node AppendValue(xml::Node parent, std::string_view name, std::string_view text) {
    xml::Node element = parent.appendElement(name);
    SetStoredText(element, text);
    return element;
}

QueryColumn ReadColumn(xml::Node column) {
    return {StoredText(column.childElement("Name")), StoredText(column.childElement("xPath"))};
}

void AppendColumn(xml::Node parent, const QueryColumn& column) {
    xml::Node entry = parent.appendElement("Column");
    AppendValue(entry, "Name", column.name);
    AppendValue(entry, "xPath", column.xpath);
}

} // namespace quintarel
