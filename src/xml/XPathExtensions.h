#pragma once

// Internal to the XML service layer: what an evaluator adds to the library's XPath context.

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <libxslt/xsltInternals.h>

#include <string_view>
#include <vector>

namespace quintarel::xml::detail {

// Registers the functions beyond XPath 1.0 on one context: those without a prefix, and each
// function module with its prefix bound to its namespace (a binding made later, such as a
// document's own, replaces it). Also holds the transform context that EXSLT's functions building
// nodes (str:tokenize, regexp:match, ...) put their fragments in.
class XPathExtensions {
public:
    explicit XPathExtensions(xmlXPathContextPtr context);
    ~XPathExtensions();
    XPathExtensions(const XPathExtensions&) = delete;
    XPathExtensions& operator=(const XPathExtensions&) = delete;

    // The fragments made so far; those made after a mark can be released together.
    struct Mark {
        xmlDocPtr temporary = nullptr;
        xmlDocPtr local = nullptr;
    };
    Mark mark() const;
    // Releases the fragments made since `mark`: no node of them may be in use any more.
    void releaseSince(const Mark& mark);

    // Binds `prefix` to `uri` on the context, over any binding it had.
    void bindPrefix(xmlXPathContextPtr context, std::string_view prefix, std::string_view uri);
    // Drops every prefix bound on the context and binds the modules' prefixes again, as they were
    // when the functions were registered.
    void restoreModulePrefixes(xmlXPathContextPtr context);

private:
    xsltStylesheetPtr stylesheet_ = nullptr;
    xmlDocPtr owner_ = nullptr; // the transform context's own document
    xsltTransformContextPtr transform_ = nullptr;
    std::vector<xmlNs> bindings_;     // the context's prefixes; their names are kept for good
    std::vector<xmlNsPtr> boundList_; // the list the context reads: one pointer to each binding
};

} // namespace quintarel::xml::detail
