#include "xml/WhiteSpaceRule.h"

#include "common/Text.h"

#include <libxml/valid.h>

#include <optional>

namespace quintarel::xml::detail {
namespace {

bool Equals(const xmlChar* text, const char* wanted) {
    return xmlStrEqual(text, reinterpret_cast<const xmlChar*>(wanted)) != 0;
}

// The element's own xml:space: true for "preserve", false for "default", nothing when it has none.
std::optional<bool> OwnSpaceSetting(xmlNodePtr element) {
    for (xmlAttrPtr attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
        if (attribute->ns == nullptr || !xmlStrEqual(attribute->ns->href, XML_XML_NAMESPACE) ||
            !Equals(attribute->name, "space"))
            continue;
        xmlChar* value = xmlNodeListGetString(element->doc, attribute->children, 1);
        std::optional<bool> setting;
        if (Equals(value, "preserve"))
            setting = true;
        else if (Equals(value, "default"))
            setting = false;
        xmlFree(value);
        return setting;
    }
    return std::nullopt;
}

// Whether xml:space="preserve" holds in the element: its own setting, else its nearest ancestor's.
bool Preserved(xmlNodePtr element) {
    for (xmlNodePtr node = element; node != nullptr && node->type == XML_ELEMENT_NODE; node = node->parent)
        if (auto setting = OwnSpaceSetting(node))
            return *setting;
    return false;
}

enum class DeclaredContent { Unknown, ElementOnly, Mixed };

DeclaredContent DeclarationOf(xmlNodePtr element) {
    xmlDtdPtr subset = element->doc != nullptr ? element->doc->intSubset : nullptr;
    if (subset == nullptr)
        return DeclaredContent::Unknown;
    xmlElementPtr declaration =
        xmlGetDtdQElementDesc(subset, element->name, element->ns != nullptr ? element->ns->prefix : nullptr);
    if (declaration == nullptr)
        return DeclaredContent::Unknown;
    switch (declaration->etype) {
    case XML_ELEMENT_TYPE_ELEMENT:
    case XML_ELEMENT_TYPE_EMPTY:
        return DeclaredContent::ElementOnly;
    case XML_ELEMENT_TYPE_MIXED:
        return DeclaredContent::Mixed;
    default:
        return DeclaredContent::Unknown;
    }
}

// Whether the element's content, by its children and its declaration, leaves its white-space-only
// text out (xml:space aside). Checked first as it is the cheap part.
bool HoldsIgnorableWhiteSpace(xmlNodePtr element) {
    bool blankText = false;
    bool markup = false;
    for (xmlNodePtr child = element->children; child != nullptr; child = child->next) {
        if (child->type != XML_TEXT_NODE)
            markup = true;
        else if (!IsBlankText(child->content))
            return false; // mixed content keeps all its text
        else
            blankText = true;
    }
    if (!blankText)
        return false;
    const DeclaredContent declared = DeclarationOf(element);
    return declared == DeclaredContent::ElementOnly || (declared == DeclaredContent::Unknown && markup);
}

} // namespace

void DropIgnorableWhiteSpaceOf(xmlNodePtr element) {
    if (!HoldsIgnorableWhiteSpace(element) || Preserved(element))
        return;
    // Every text child is white space here.
    xmlNodePtr child = element->children;
    while (child != nullptr) {
        xmlNodePtr next = child->next;
        if (child->type == XML_TEXT_NODE) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
        child = next;
    }
}

bool IsCharacterDataOrMarkup(xmlNodePtr node) {
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE || node->type == XML_COMMENT_NODE ||
           node->type == XML_PI_NODE;
}

bool IsBlankText(const xmlChar* text) {
    if (text == nullptr)
        return true;
    for (; *text != 0; ++text)
        if (!IsXmlBlank(static_cast<char>(*text)))
            return false;
    return true;
}

void DropIgnorableWhiteSpace(xmlNodePtr top) {
    // Walked without recursion: documents can nest deeply.
    xmlNodePtr node = top;
    while (true) {
        if (node->type == XML_ELEMENT_NODE)
            DropIgnorableWhiteSpaceOf(node);
        if ((node->type == XML_ELEMENT_NODE || node == top) && node->children != nullptr) {
            node = node->children;
            continue;
        }
        while (node != top && node->next == nullptr)
            node = node->parent;
        if (node == top)
            return;
        node = node->next;
    }
}

} // namespace quintarel::xml::detail
