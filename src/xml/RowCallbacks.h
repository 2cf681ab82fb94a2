#pragma once

// Internal to the XML layer: the rows of a source read through the parser's own callbacks, which
// build nothing but the rows and their open ancestors.

#include "xml/XmlStream.h"

#include <libxml/parser.h>

#include <climits>
#include <memory>
#include <vector>

namespace quintarel::xml::detail {

// Hands each row element a parse builds to the visitor, as StreamRows promises, once the row's end
// tag is read: rows nested in it are handed then too, after it, each with the place it had when its
// start tag was read. Elements outside the rows are let go as they close and their text is never
// built.
class RowCallbacks {
public:
    enum class Outcome {
        Ended,       // the input was read to its end and is a well-formed document
        Stopped,     // the visitor stopped the reading
        Failed,      // the parser failed, or there is more after the document
        NeedsReader, // an entity may hold markup: it is copied in whole where it is referenced,
                     // with no callback for its elements, so rows in it would be missed; nothing
                     // was handed to the visitor
    };

    RowCallbacks(const std::string& sourceName, const RowPattern& pattern, const RowVisitor& row,
                 const ReadControl& control);
    RowCallbacks(const RowCallbacks&) = delete;
    RowCallbacks& operator=(const RowCallbacks&) = delete;
    ~RowCallbacks();

    // Parses the document the context reads (set up with its options); the document it builds is
    // then ours.
    Outcome run(xmlParserCtxtPtr context);

private:
    struct PendingRow {
        xmlNodePtr element;
        RowPlace place;
    };

    static void StartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                             int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                             const xmlChar** attributes);
    static void EndElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri);
    static void Characters(void* context, const xmlChar* text, int length);
    static void IgnorableWhiteSpace(void* context, const xmlChar* text, int length);
    static void Comment(void* context, const xmlChar* text);
    static void Instruction(void* context, const xmlChar* target, const xmlChar* data);
    // Ours when the callback comes from the parse itself, not from the parse of an entity's
    // replacement text (with a context of its own, sharing our callbacks and `_private`).
    static RowCallbacks* Own(void* context);
    static RowCallbacks& Any(void* context);

    // Whether a node outside the rows would be built: only in an entity's replacement text or a row.
    bool builds(void* context) const { return Own(context) == nullptr || !rows_.empty(); }
    void started(xmlNodePtr element);
    void ended(xmlNodePtr element);

    std::string sourceName_;
    const RowPattern& pattern_;
    const RowVisitor& row_;
    const ReadControl& control_;
    xmlParserCtxtPtr context_ = nullptr;
    xmlSAXHandler library_{}; // the library's own callbacks, which build the nodes
    int depth_ = -1;
    int shallowest_ = INT_MAX;
    bool rootSeen_ = false;
    bool stopped_ = false;
    bool needsReader_ = false;
    std::vector<PendingRow> rows_; // the outermost open row first, then the rows started inside it
    // Ours from the first row on; freed after the evaluator, which uses it.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document_{nullptr, &xmlFreeDoc};
    std::unique_ptr<XPathEvaluator> evaluator_;
};

} // namespace quintarel::xml::detail
