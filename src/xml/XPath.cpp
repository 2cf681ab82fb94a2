#include "xml/XPath.h"

#include "common/Text.h"

#include "xml/ExtensionFunctions.h"
#include "xml/ParserSetup.h"
#include "xml/XPathExtensions.h"
#include "xpath/ChildAxisSpelling.h"
#include "xpath/XPathNumber.h"

#include <optional>
#include <vector>

namespace quintarel::xml {
namespace {

constexpr const char* kNotNodes = "Invalid type: the expression does not select nodes";
constexpr const char* kInvalidExpression = "Invalid expression";
constexpr const char* kNestedTooDeeply = "Expression nested too deeply";
constexpr const char* kOutOfMemory = "Not enough memory";
constexpr const char* kCancelled = "Cancelled";

struct ContextDeleter {
    void operator()(xmlXPathContextPtr context) const { xmlXPathFreeContext(context); }
};

// The library's words, except where ours say more to a person.
std::string EvaluationMessage(const detail::ErrorCapture& capture) {
    if (const xmlError* first = capture.first(); first != nullptr && first->domain == XML_FROM_XPATH) {
        const int code = first->code - XML_XPATH_EXPRESSION_OK + XPATH_EXPRESSION_OK;
        if (code == XPATH_RECURSION_LIMIT_EXCEEDED)
            return kNestedTooDeeply;
        if (code == XPATH_MEMORY_ERROR)
            return kOutOfMemory;
    }
    return capture.message();
}

// Namespace nodes in a result are copies owned by the result; hand out the tree's own declaration
// instead, which lives as long as the document.
xmlNodePtr TreeNode(xmlNodePtr node) {
    if (node == nullptr || node->type != XML_NAMESPACE_DECL)
        return node;
    auto* copy = reinterpret_cast<xmlNsPtr>(node);
    auto* owner = reinterpret_cast<xmlNodePtr>(copy->next);
    if (owner == nullptr || owner->type != XML_ELEMENT_NODE)
        return nullptr;
    return reinterpret_cast<xmlNodePtr>(xmlSearchNs(owner->doc, owner, copy->prefix));
}

bool IsNamed(const xmlChar* name, const std::string& wanted) {
    return name != nullptr && wanted.compare(reinterpret_cast<const char*>(name)) == 0;
}

// The first node in document order that the steps select from the context: with child steps only,
// depth-first in child order meets the results in document order.
xmlNodePtr FirstOnPath(xmlNodePtr context, const std::vector<SimpleStep>& steps, std::size_t index) {
    if (index == steps.size())
        return context;
    const SimpleStep& step = steps[index];
    switch (step.kind) {
    case SimpleStep::Kind::Self:
        return FirstOnPath(context, steps, index + 1);
    case SimpleStep::Kind::Attribute:
        if (context->type != XML_ELEMENT_NODE)
            return nullptr;
        for (xmlAttrPtr attribute = context->properties; attribute != nullptr; attribute = attribute->next)
            if (attribute->ns == nullptr && IsNamed(attribute->name, step.name))
                return reinterpret_cast<xmlNodePtr>(attribute);
        return nullptr;
    case SimpleStep::Kind::Child:
        break;
    }
    if (context->type != XML_ELEMENT_NODE && context->type != XML_DOCUMENT_NODE &&
        context->type != XML_HTML_DOCUMENT_NODE)
        return nullptr;
    std::size_t seen = 0;
    for (xmlNodePtr child = context->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || child->ns != nullptr || !IsNamed(child->name, step.name))
            continue;
        ++seen;
        if (step.position != 0 && seen != step.position)
            continue;
        if (xmlNodePtr found = FirstOnPath(child, steps, index + 1))
            return found;
        if (step.position != 0)
            return nullptr;
    }
    return nullptr;
}

// Where a predicate begins with '[' (white space between), outside literals. That is never an
// expression, and the library takes a time growing with the square of such brackets to say so.
std::optional<std::size_t> PredicateOpeningAPredicate(std::string_view text) {
    bool inPredicateStart = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
            const std::size_t close = text.find(c, at + 1);
            at = close == std::string_view::npos ? text.size() : close;
            inPredicateStart = false;
        } else if (c == '[') {
            if (inPredicateStart)
                return at;
            inPredicateStart = true;
        } else if (!IsXmlBlank(c)) {
            inPredicateStart = false;
        }
    }
    return std::nullopt;
}

} // namespace

void XPathExpression::Deleter::operator()(_xmlXPathCompExpr* compiled) const {
    xmlXPathFreeCompExpr(compiled);
}

Expected<XPathExpression, XPathError> XPathExpression::Compile(std::string text) {
    detail::EnsureLibraryReady();
    if (auto at = PredicateOpeningAPredicate(text))
        return XPathError{kInvalidExpression, *at, text};
    XPathExpression expression;
    {
        detail::ErrorCapture capture;
        // Compiling with a context is what makes the library count its recursion: without one, a
        // deeply nested expression overflows the stack.
        std::unique_ptr<xmlXPathContext, ContextDeleter> depthGuard(xmlXPathNewContext(nullptr));
        if (!depthGuard)
            return XPathError{kOutOfMemory, std::nullopt, text, Error::Kind::Memory};
        const ChildAxisSpelling spelled(text);
        expression.compiled_.reset(
            xmlXPathCtxtCompile(depthGuard.get(), reinterpret_cast<const xmlChar*>(spelled.text().c_str())));
        if (!expression.compiled_) {
            XPathError error{capture.hasError() ? EvaluationMessage(capture) : kInvalidExpression, std::nullopt, text};
            if (const xmlError* first = capture.first(); first != nullptr && first->domain == XML_FROM_XPATH)
                error.offset = spelled.typedOffset(static_cast<std::size_t>(std::max(first->int1, 0)));
            return error;
        }
    }
    auto check = CheckXPath(text);
    if (!check)
        return std::move(check).error();
    expression.prefixes_ = std::move(check->prefixes);
    expression.staysInside_ = check->staysInside;
    expression.readsOnlyAncestorTags_ = check->readsOnlyAncestorTags;
    expression.callsPrefixedFunctions_ = check->callsPrefixedFunctions;
    expression.simplePath_ = ParseSimplePath(text);
    expression.text_ = std::move(text);
    return expression;
}

XPathEvaluator::XPathEvaluator(const Document& document) : XPathEvaluator(document.raw()) {}

namespace {

// A context with the extra functions registered. Setting one up takes longer than evaluating a few
// expressions over a small document, so each thread keeps a few for its next evaluators.
struct ReadyContext {
    xmlXPathContextPtr context = nullptr;
    std::unique_ptr<detail::XPathExtensions> extensions;
};

class IdleContexts {
public:
    // Room for all up front: keeping one happens in a destructor, which may not throw.
    IdleContexts() { idle_.reserve(kKept); }
    IdleContexts(const IdleContexts&) = delete;
    IdleContexts& operator=(const IdleContexts&) = delete;
    ~IdleContexts() {
        for (ReadyContext& ready : idle_) {
            ready.extensions.reset();
            xmlXPathFreeContext(ready.context);
        }
    }

    std::optional<ReadyContext> take() {
        if (idle_.empty())
            return std::nullopt;
        ReadyContext ready = std::move(idle_.back());
        idle_.pop_back();
        return ready;
    }
    bool full() const { return idle_.size() >= kKept; }
    void keep(ReadyContext ready) { idle_.push_back(std::move(ready)); }

private:
    // One per evaluator a thread has at the same time, as when a stream's rows are checked while a
    // document is evaluated.
    static constexpr std::size_t kKept = 2;
    std::vector<ReadyContext> idle_;
};

thread_local IdleContexts idleContexts;

} // namespace

XPathEvaluator::XPathEvaluator(_xmlDoc* document) {
    detail::EnsureLibraryReady();
    if (auto ready = idleContexts.take()) {
        context_ = ready->context;
        extensions_ = std::move(ready->extensions);
        context_->doc = document;
        return;
    }
    context_ = xmlXPathNewContext(document);
    if (context_ != nullptr) {
        xmlXPathContextSetCache(context_, 1, -1, 0);
        extensions_ = std::make_unique<detail::XPathExtensions>(context_);
    }
}

XPathEvaluator::~XPathEvaluator() {
    interrupt_.reset();
    if (context_ == nullptr)
        return;
    if (extensions_ != nullptr && !idleContexts.full()) {
        // Back as a new evaluator finds it: nothing of this document, no prefix of its, no stop.
        extensions_->releaseSince({});
        if (rebound_)
            extensions_->restoreModulePrefixes(context_);
        context_->doc = nullptr;
        context_->node = nullptr;
        context_->opLimit = 0;
        context_->opCount = 0;
        context_->depth = 0;
        idleContexts.keep({context_, std::move(extensions_)});
        return;
    }
    extensions_.reset();
    xmlXPathFreeContext(context_);
}

void XPathEvaluator::bindPrefix(const std::string& prefix, const std::string& uri) {
    if (extensions_ == nullptr)
        return;
    extensions_->bindPrefix(context_, prefix, uri);
    rebound_ = true;
}

void XPathEvaluator::Interrupt::operator()() const {
    // The library checks its operation limit between the steps of an evaluation; the lowest limit
    // ends the evaluation at the next step. Stored atomically on our side, read by the library.
    __atomic_store_n(&context->opLimit, 1UL, __ATOMIC_RELAXED);
}

void XPathEvaluator::stopWhen(std::stop_token token) {
    interrupt_.reset();
    stop_ = std::move(token);
    if (context_ != nullptr)
        interrupt_.emplace(stop_, Interrupt{context_});
}

void XPathEvaluator::ResultDeleter::operator()(_xmlXPathObject* result) const {
    xmlXPathFreeObject(result);
}

Expected<XPathEvaluator::Result, XPathError> XPathEvaluator::evaluate(const XPathExpression& expression, Node context) {
    if (context_ == nullptr)
        return XPathError{kOutOfMemory, std::nullopt, expression.text(), Error::Kind::Memory};
    if (stop_.stop_requested())
        return XPathError{kCancelled, std::nullopt, expression.text(), Error::Kind::Cancelled};
    detail::ErrorCapture capture;
    (void)detail::TakeFunctionFailure();
    context_->node = context.raw();
    // The context node alone, as XPath sets it: position() and last() give 1.
    context_->contextSize = 1;
    context_->proximityPosition = 1;
    Result result(xmlXPathCompiledEval(expression.raw(), context_));
    if (stop_.stop_requested())
        return XPathError{kCancelled, std::nullopt, expression.text(), Error::Kind::Cancelled};
    if (auto failure = detail::TakeFunctionFailure())
        return XPathError{std::move(*failure), std::nullopt, expression.text(), Error::Kind::Evaluation};
    if (!result || capture.hasError())
        return XPathError{capture.hasError() ? EvaluationMessage(capture) : kInvalidExpression, std::nullopt,
                          expression.text(), Error::Kind::Evaluation};
    return result;
}

Expected<XPathEvaluator::Result, XPathError> XPathEvaluator::evaluateNodes(const XPathExpression& expression,
                                                                           Node context) {
    auto result = evaluate(expression, context);
    if (result && (*result)->type != XPATH_NODESET && (*result)->type != XPATH_XSLT_TREE)
        return XPathError{kNotNodes, 0, expression.text()};
    return result;
}

Expected<std::vector<Node>, XPathError> XPathEvaluator::selectAll(const XPathExpression& expression, Node context) {
    auto result = evaluateNodes(expression, context);
    if (!result)
        return std::move(result).error();
    std::vector<Node> nodes;
    if (const xmlNodeSet* set = (*result)->nodesetval) {
        nodes.reserve(static_cast<std::size_t>(set->nodeNr));
        for (int i = 0; i < set->nodeNr; ++i)
            nodes.emplace_back(TreeNode(set->nodeTab[i]));
    }
    return nodes;
}

Expected<Node, XPathError> XPathEvaluator::selectFirst(const XPathExpression& expression, Node context) {
    if (expression.simplePath() && context)
        return Node(FirstOnPath(context.raw(), *expression.simplePath(), 0));
    auto result = evaluateNodes(expression, context);
    if (!result)
        return std::move(result).error();
    const xmlNodeSet* set = (*result)->nodesetval;
    return set != nullptr && set->nodeNr > 0 ? Node(TreeNode(set->nodeTab[0])) : Node();
}

XPathStatus XPathEvaluator::appendValue(const XPathExpression& expression, Node context, std::string& out) {
    if (expression.simplePath() && context) {
        Node(FirstOnPath(context.raw(), *expression.simplePath(), 0)).appendText(out);
        return {};
    }
    // What functions build for this value is let go once it is written out.
    struct Release {
        detail::XPathExtensions* extensions;
        detail::XPathExtensions::Mark mark;
        ~Release() {
            if (extensions != nullptr)
                extensions->releaseSince(mark);
        }
    } release{extensions_.get(), extensions_ ? extensions_->mark() : detail::XPathExtensions::Mark{}};
    auto result = evaluate(expression, context);
    if (!result)
        return std::move(result).error();
    const xmlXPathObject& value = **result;
    switch (value.type) {
    case XPATH_NODESET:
    case XPATH_XSLT_TREE:
        if (value.nodesetval != nullptr && value.nodesetval->nodeNr > 0)
            Node(TreeNode(value.nodesetval->nodeTab[0])).appendText(out);
        break;
    case XPATH_NUMBER:
        out += XPathNumberText(value.floatval);
        break;
    case XPATH_BOOLEAN:
        out += value.boolval != 0 ? "true" : "false";
        break;
    case XPATH_STRING:
        if (value.stringval != nullptr)
            out += reinterpret_cast<const char*>(value.stringval);
        break;
    default:
        return XPathError{kNotNodes, 0, expression.text()};
    }
    return {};
}

} // namespace quintarel::xml
