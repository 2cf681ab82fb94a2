#pragma once

// Internal to the XML service layer: which nodes of a tree being built a query can never read (see
// TreeReads), told as the parser goes through the document.

#include "xpath/TreeReads.h"

#include <libxml/parser.h>

#include <optional>
#include <vector>

namespace quintarel::xml::detail {

class UnreadNodes {
public:
    // Names are compared as `dictionary` (the parser's, which holds every name it hands on) holds
    // them; one that cannot be put in it leaves everything read.
    UnreadNodes(const TreeReads& reads, xmlDictPtr dictionary);

    // Whether some attributes are not read.
    bool cutsAttributes() const { return attributes_.has_value(); }
    // When some are not read: copies into `kept` those of a start tag's `count` attributes (the
    // parser's five pointers each, the last `defaulted` of them from the DTD) that may be read; gives
    // how many were kept and how many of those are defaulted, in the same order.
    std::pair<int, int> keepRead(const xmlChar** attributes, int count, int defaulted,
                                 std::vector<const xmlChar*>& kept) const;

    // Told of every element of the document itself as it opens, and as it closes (after the parser's
    // own end of it), in the parser's order; not of those in entity replacement text.
    void opened(const xmlChar* localName);
    // Whether text, comments and instructions directly in the element open now can never be read.
    bool contentUnread() const;
    // Whether `element`, which has just closed, and everything in it can go; where it stays, drops
    // any text, comment or instruction in it that can never be read.
    bool closedUnread(xmlNodePtr element);

private:
    bool cutsElements() const { return elements_.has_value(); }
    static bool Holds(const std::vector<const xmlChar*>& names, const xmlChar* name);
    bool holdsNamedAttribute(xmlNodePtr element) const;

    struct Elements {
        std::vector<const xmlChar*> named;
        std::vector<const xmlChar*> valued;
    };
    std::optional<std::vector<const xmlChar*>> attributes_; // none: all kept
    std::optional<Elements> elements_;                      // none: all kept
    // For each open element: whether its string value, or that of an element it is in, may be read.
    std::vector<bool> valueRead_;
};

} // namespace quintarel::xml::detail
