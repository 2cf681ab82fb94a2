#pragma once

#include "common/Expected.h"
#include "xml/XmlDocument.h"
#include "xml/XmlNode.h"
#include "xpath/SimplePath.h"
#include "xpath/XPathCheck.h"
#include "xpath/XPathError.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

struct _xmlXPathCompExpr;
struct _xmlXPathContext;
struct _xmlXPathObject;
struct _xmlDoc;

namespace quintarel::xml {

namespace detail {
class XPathExtensions;
}

// An XPath 1.0 expression compiled once, to be evaluated against any number of documents and nodes.
class XPathExpression {
public:
    // Compiles the text as it stands. A rejected expression comes back as an error with the
    // library's message and the offset where it stopped, including faults the library would only
    // find on evaluation (see CheckXPath).
    static Expected<XPathExpression, XPathError> Compile(std::string text);

    const std::string& text() const { return text_; }
    // The namespace prefixes its name tests use (each with its first offset).
    const std::vector<PrefixUse>& prefixes() const { return prefixes_; }
    // Whether evaluating it from a node can only reach that node's subtree.
    bool staysInside() const { return staysInside_; }
    // Whether, beyond that subtree, it reads only the node's ancestors' tags, number or existence.
    bool readsOnlyAncestorTags() const { return readsOnlyAncestorTags_; }
    // Whether it calls a function through a namespace prefix (str:, math:, ...).
    bool callsPrefixedFunctions() const { return callsPrefixedFunctions_; }

    _xmlXPathCompExpr* raw() const { return compiled_.get(); }
    // Set when the expression is a simple path that can be walked directly.
    const std::optional<std::vector<SimpleStep>>& simplePath() const { return simplePath_; }

private:
    struct Deleter {
        void operator()(_xmlXPathCompExpr* compiled) const;
    };
    std::string text_;
    std::unique_ptr<_xmlXPathCompExpr, Deleter> compiled_;
    std::vector<PrefixUse> prefixes_;
    std::optional<std::vector<SimpleStep>> simplePath_;
    bool staysInside_ = true;
    bool readsOnlyAncestorTags_ = true;
    bool callsPrefixedFunctions_ = false;
};

// Evaluates compiled expressions over one document, with namespace prefixes bound as told. Beyond
// XPath 1.0's functions it offers those of FunctionSignatures.h, the modules' prefixes bound to
// their namespaces until bindPrefix binds them otherwise.
class XPathEvaluator {
public:
    explicit XPathEvaluator(const Document& document);
    // Over a document the library holds elsewhere (a reader's), which must outlive the evaluator.
    explicit XPathEvaluator(_xmlDoc* document);
    ~XPathEvaluator();
    XPathEvaluator(const XPathEvaluator&) = delete;
    XPathEvaluator& operator=(const XPathEvaluator&) = delete;

    void bindPrefix(const std::string& prefix, const std::string& uri);
    // From now on a stop requested through `token` ends an evaluation under way, inside the
    // library, with an error of the kind Cancelled; as does every later evaluation.
    void stopWhen(std::stop_token token);

    // Every node the expression selects from `context`, in document order. An error when the
    // library rejects the evaluation or the expression does not yield nodes.
    Expected<std::vector<Node>, XPathError> selectAll(const XPathExpression& expression, Node context);
    // The first selected node in document order, or an empty node when there is none.
    Expected<Node, XPathError> selectFirst(const XPathExpression& expression, Node context);
    // Appends to `out` the text of the first node the expression selects from `context` (nothing
    // when there is none) or, when it yields a string, number or boolean, that value as XPath's
    // string() writes it. An error when the library rejects the evaluation.
    XPathStatus appendValue(const XPathExpression& expression, Node context, std::string& out);

private:
    struct ResultDeleter {
        void operator()(_xmlXPathObject* result) const;
    };
    using Result = std::unique_ptr<_xmlXPathObject, ResultDeleter>;
    // The library's result, never null; an error when the evaluation fails or is cancelled.
    Expected<Result, XPathError> evaluate(const XPathExpression& expression, Node context);
    // The same, and an error when the result is not a node-set.
    Expected<Result, XPathError> evaluateNodes(const XPathExpression& expression, Node context);

    struct Interrupt {
        _xmlXPathContext* context;
        void operator()() const;
    };
    // Set up or taken from the thread's idle ones, and handed back to them at the end.
    _xmlXPathContext* context_ = nullptr;
    std::unique_ptr<detail::XPathExtensions> extensions_;
    bool rebound_ = false; // whether bindPrefix changed the context's prefixes
    std::stop_token stop_;
    std::optional<std::stop_callback<Interrupt>> interrupt_; // gone before the context is freed
};

} // namespace quintarel::xml
