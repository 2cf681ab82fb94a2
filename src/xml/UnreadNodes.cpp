#include "xml/UnreadNodes.h"

#include "xml/WhiteSpaceRule.h"

#include <algorithm>

namespace quintarel::xml::detail {
namespace {

// The names as the dictionary holds them; none when one cannot be put in it.
std::optional<std::vector<const xmlChar*>> Interned(const TreeReads::Names& names, xmlDictPtr dictionary) {
    std::vector<const xmlChar*> interned;
    for (const std::string& name : names) {
        const xmlChar* held =
            xmlDictLookup(dictionary, reinterpret_cast<const xmlChar*>(name.data()), static_cast<int>(name.size()));
        if (held == nullptr)
            return std::nullopt;
        interned.push_back(held);
    }
    return interned;
}

} // namespace

UnreadNodes::UnreadNodes(const TreeReads& reads, xmlDictPtr dictionary) {
    if (dictionary == nullptr)
        return;
    if (reads.attributes)
        attributes_ = Interned(*reads.attributes, dictionary);
    if (reads.elements) {
        auto named = Interned(reads.elements->named, dictionary);
        auto valued = Interned(reads.elements->valued, dictionary);
        if (named && valued)
            elements_ = Elements{std::move(*named), std::move(*valued)};
    }
}

bool UnreadNodes::Holds(const std::vector<const xmlChar*>& names, const xmlChar* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::pair<int, int> UnreadNodes::keepRead(const xmlChar** attributes, int count, int defaulted,
                                          std::vector<const xmlChar*>& kept) const {
    kept.clear();
    int keptDefaulted = 0;
    for (int i = 0; i < count; ++i) {
        const xmlChar** attribute = attributes + 5 * i;
        const xmlChar* uri = attribute[2];
        if (!Holds(*attributes_, attribute[0]) && !(uri != nullptr && xmlStrEqual(uri, XML_XML_NAMESPACE)))
            continue;
        kept.insert(kept.end(), attribute, attribute + 5);
        if (i >= count - defaulted)
            ++keptDefaulted;
    }
    return {static_cast<int>(kept.size() / 5), keptDefaulted};
}

void UnreadNodes::opened(const xmlChar* localName) {
    if (cutsElements())
        valueRead_.push_back((!valueRead_.empty() && valueRead_.back()) || Holds(elements_->valued, localName));
}

bool UnreadNodes::contentUnread() const {
    return cutsElements() && !valueRead_.empty() && !valueRead_.back();
}

bool UnreadNodes::closedUnread(xmlNodePtr element) {
    if (!cutsElements() || valueRead_.empty())
        return false;
    const bool valueRead = valueRead_.back();
    valueRead_.pop_back();
    if (element == nullptr || valueRead)
        return false;
    // What entity replacement text put here without passing through the parser's callbacks.
    bool holdsElements = false;
    for (xmlNodePtr child = element->children, next = nullptr; child != nullptr; child = next) {
        next = child->next;
        if (IsCharacterDataOrMarkup(child)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else {
            holdsElements = holdsElements || child->type == XML_ELEMENT_NODE;
        }
    }
    // The root stays, as the document's element.
    const bool underElement = element->parent != nullptr && element->parent->type == XML_ELEMENT_NODE;
    return underElement && !holdsElements && !Holds(elements_->named, element->name) && !holdsNamedAttribute(element);
}

// An attribute a step names reaches its element too (`//@id/..`).
bool UnreadNodes::holdsNamedAttribute(xmlNodePtr element) const {
    for (xmlAttrPtr attribute = element->properties; attribute != nullptr; attribute = attribute->next)
        if (!attributes_ || Holds(*attributes_, attribute->name))
            return true;
    return false;
}

} // namespace quintarel::xml::detail
