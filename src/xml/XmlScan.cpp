/*
 * Visits a file's elements in document order, handing over each name with its attribute names,
 * until the visitor returns false or the input ends. HTML goes through a whole tree, other input
 * through a pull reader whose outcome is judged after the loop. Both paths refill one attribute
 * list, so a visitor must copy what it wants to keep.
 */
#include "xml/XmlScan.h"

#include "xml/ExternalDtd.h"
#include "xml/ParserSetup.h"
#include "xml/SourceInput.h"

namespace quintarel::xml {
namespace {

std::string_view View(const xmlChar* text) {
    return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// A page's elements, from its tree: the HTML parser has no reader that would build none.
ParseStatus ScanPageElements(const std::filesystem::path& path, const ElementVisitor& visit) {
    Document page;
    if (auto parsed = page.parseFile(path, Decoding::Html); !parsed)
        return parsed;
    // An xmlDoc begins with the same link fields as an xmlNode, so its children can be reached
    // through this cast.
    const auto top = reinterpret_cast<xmlNodePtr>(page.raw());
    std::vector<std::string_view> attributes;
    xmlNodePtr node = top->children;
    while (node != nullptr) {
        if (node->type == XML_ELEMENT_NODE) {
            attributes.clear();
            for (xmlAttrPtr attribute = node->properties; attribute != nullptr; attribute = attribute->next)
                attributes.push_back(View(attribute->name));
            if (!visit(View(node->name), attributes))
                return {};
            if (node->children != nullptr) {
                node = node->children;
                continue;
            }
        }
        // Reached when there is nothing to descend into. Climbing turns null instead of reaching
        // the document node, which ends the walk after the last top-level node.
        while (node != nullptr && node->next == nullptr)
            node = node->parent != top ? node->parent : nullptr;
        if (node != nullptr)
            node = node->next;
    }
    return {};
}

} // namespace

ParseStatus ScanElements(const std::filesystem::path& path, Decoding decoding, const ElementVisitor& visit) {
    if (decoding == Decoding::Html)
        return ScanPageElements(path, visit);
    detail::EnsureLibraryReady();
    detail::ErrorCapture capture;
    detail::ExternalDtdScope externalDtd(true);
    auto opened = detail::OpenReader(path, decoding, {});
    if (!opened)
        return std::move(opened).error();
    const auto& source = *opened;
    xmlTextReaderPtr reader = source->reader.get();
    std::vector<std::string_view> attributes;
    int status = 0;
    while ((status = xmlTextReaderRead(reader)) == 1) {
        if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT)
            continue;
        // The reader keeps this string itself, so the view outlasts the moves to the attributes
        // below.
        std::string_view name = View(xmlTextReaderConstName(reader));
        attributes.clear();
        const int count = xmlTextReaderAttributeCount(reader);
        for (int i = 0; i < count; ++i)
            if (xmlTextReaderMoveToAttributeNo(reader, i) == 1)
                attributes.push_back(View(xmlTextReaderConstName(reader)));
        if (count > 0)
            xmlTextReaderMoveToElement(reader);
        if (!visit(name, attributes))
            return {};
    }
    // Damage to the input comes before the parser's error, so the cause is told when both are
    // present.
    if (auto damage = source->input.damage())
        return std::move(*damage);
    if (status < 0)
        return detail::FailureFrom(capture, nullptr);
    if (std::ferror(source->file.get()))
        return ParseFailure{ParseFailure::Kind::Unreadable, "read error", 0, 0};
    // This is known only at the end, so a scan can fail after the visitor has seen every element.
    if (auto undeclared = detail::UnresolvedReference(capture, externalDtd))
        return std::move(*undeclared);
    return {};
}

} // namespace quintarel::xml
