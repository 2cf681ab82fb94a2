/*
 * Extends a libxml2 XPath context with functions beyond XPath 1.0 and holds the helpers their
 * implementations share. A table built once per process pairs each module function with our
 * implementation or, failing that, the EXSLT library's, and the constructor registers these under
 * namespace URIs next to the unprefixed ones. Prefixes are bound separately, through a list that
 * the context only borrows, so this object must live as long as the context evaluates with it. The
 * transform context in the XPath context's extra field collects the fragments that functions
 * build, which mark and releaseSince free in groups. A function that fails leaves its message in a
 * thread-local until TakeFunctionFailure fetches it.
 */
#include "xml/XPathExtensions.h"

#include "xml/ExtensionFunctions.h"
#include "xml/OwnFunctions.h"
#include "xpath/FunctionSignatures.h"

#include <libexslt/exslt.h>
#include <libxslt/extensions.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quintarel::xml::detail {
namespace {

// The pointer is good only until `storage` changes or goes, so two texts passed in one call need
// two storages, as the name and URI do in ModuleFunctions.
const xmlChar* Chars(std::string_view text, std::string& storage) {
    storage.assign(text);
    return reinterpret_cast<const xmlChar*>(storage.c_str());
}

struct ModuleFunction {
    std::string prefix;
    std::string uri;
    std::string name;
    xmlXPathFunction function;
};

xmlXPathFunction FindIn(std::span<const NamedFunction> functions, std::string_view name) {
    for (const NamedFunction& function : functions)
        if (function.name == name)
            return function.function;
    return nullptr;
}

// Where a function is ours rather than the EXSLT library's.
xmlXPathFunction OwnImplementation(std::string_view prefix, std::string_view name) {
    // Several sets may share a prefix, as the two without one do, so a miss in one set goes on to
    // the next.
    for (const PrefixedImplementations& own : OwnImplementations())
        if (own.prefix == prefix)
            if (xmlXPathFunction function = FindIn(own.functions, name))
                return function;
    return nullptr;
}

// A real function is needed here: given a null handler, the library would go back to its default,
// which prints.
void IgnoreMessage(void*, const char*, ...) {}

// Every module function with its implementation, looked up once: the EXSLT library's registry
// takes a lock on each look-up.
const std::vector<ModuleFunction>& ModuleFunctions() {
    static const std::vector<ModuleFunction> functions = [] {
        // Fills the registry that the look-ups below search, so it has to come first.
        exsltRegisterAll();
        // The EXSLT library's own messages would go to standard error; its failures reach us as
        // the evaluation's error.
        xsltSetGenericErrorFunc(nullptr, IgnoreMessage);
        std::vector<ModuleFunction> found;
        std::string uri;
        std::string name;
        for (const FunctionModule& module : FunctionModules())
            for (const FunctionSignature& signature : module.functions) {
                xmlXPathFunction function = OwnImplementation(module.prefix, signature.name);
                if (function == nullptr)
                    function = xsltExtModuleFunctionLookup(Chars(signature.name, name), Chars(module.uri, uri));
                // A signature that nobody implements is left out and therefore never registered.
                if (function != nullptr)
                    found.push_back(
                        {std::string(module.prefix), std::string(module.uri), std::string(signature.name), function});
            }
        return found;
    }();
    return functions;
}

thread_local std::optional<std::string> functionFailure;

// The text, kept for the process's life. A compiled expression keeps the namespace the library
// looked up for a function it called, and outlives the context that bound it.
const xmlChar* Kept(std::string_view text) {
    // Guards a set shared by all threads. Its entries are nodes that stay where they are as others
    // are added, so the pointers handed out stay good, and equal texts always give the same
    // pointer.
    static std::mutex lock;
    static std::set<std::string, std::less<>> kept;
    const std::lock_guard<std::mutex> held(lock);
    auto found = kept.find(text);
    if (found == kept.end())
        found = kept.emplace(text).first;
    return reinterpret_cast<const xmlChar*>(found->c_str());
}

} // namespace

XPathExtensions::XPathExtensions(xmlXPathContextPtr context) {
    std::string name;
    for (const FunctionSignature& signature : MoreFunctions())
        if (xmlXPathFunction function = OwnImplementation("", signature.name))
            xmlXPathRegisterFunc(context, Chars(signature.name, name), function);
    restoreModulePrefixes(context);
    // Functions are registered by URI, not by prefix: binding another prefix to the same URI
    // reaches them too, and rebinding a module's prefix takes nothing out of the function table.
    for (const ModuleFunction& function : ModuleFunctions())
        xmlXPathRegisterFuncNS(context, reinterpret_cast<const xmlChar*>(function.name.c_str()),
                               reinterpret_cast<const xmlChar*>(function.uri.c_str()), function.function);
    // Over a document of its own: the transform context numbers its document's elements for
    // ordering, which would undo the numbering the source was given (see indexForQueries).
    stylesheet_ = xsltNewStylesheet();
    owner_ = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    // If any of the three allocations fails, transform_ stays null; mark and releaseSince allow
    // for that.
    if (stylesheet_ != nullptr && owner_ != nullptr)
        transform_ = xsltNewTransformContext(stylesheet_, owner_);
    context->extra = transform_;
}

XPathExtensions::~XPathExtensions() {
    // The transform context refers to both the stylesheet and the document, so it is freed before
    // them.
    if (transform_ != nullptr)
        xsltFreeTransformContext(transform_);
    if (stylesheet_ != nullptr)
        xsltFreeStylesheet(stylesheet_);
    if (owner_ != nullptr)
        xmlFreeDoc(owner_);
}

void XPathExtensions::restoreModulePrefixes(xmlXPathContextPtr context) {
    bindings_.clear();
    for (const FunctionModule& module : FunctionModules())
        bindPrefix(context, module.prefix, module.uri);
}

void XPathExtensions::bindPrefix(xmlXPathContextPtr context, std::string_view prefix, std::string_view uri) {
    const xmlChar* kept = Kept(prefix);
    // Comparing pointers is enough, because Kept returns one pointer for equal texts.
    auto bound = std::find_if(bindings_.begin(), bindings_.end(), [&](const xmlNs& ns) { return ns.prefix == kept; });
    if (bound == bindings_.end()) {
        bindings_.emplace_back();
        bound = std::prev(bindings_.end());
        bound->type = XML_NAMESPACE_DECL;
        bound->prefix = kept;
    }
    bound->href = Kept(uri);
    // The library looks a prefix up in this list before its own table, which stays empty.
    boundList_.clear();
    // Adding a binding may move the whole vector and leave the old pointers dangling, so the list
    // is rebuilt and handed to the context again each time.
    for (xmlNs& ns : bindings_)
        boundList_.push_back(&ns);
    context->namespaces = boundList_.data();
    context->nsNr = static_cast<int>(boundList_.size());
}

// The heads of both lists serve as the mark: whatever is made later is put in front of them.
XPathExtensions::Mark XPathExtensions::mark() const {
    return transform_ != nullptr ? Mark{transform_->tmpRVT, transform_->localRVT} : Mark{};
}

namespace {

// Fragments are listed newest first.
void ReleaseUntil(xsltTransformContextPtr transform, xmlDocPtr& list, xmlDocPtr kept) {
    // With fragments C, B, A and the mark at A, C and B are released and A becomes the head. A
    // null mark releases the whole list.
    while (list != nullptr && list != kept) {
        xmlDocPtr fragment = list;
        list = reinterpret_cast<xmlDocPtr>(fragment->next);
        if (list != nullptr)
            list->prev = nullptr;
        // Unlinked before release, since the library may put the fragment in a cache chained
        // through this same field.
        fragment->next = nullptr;
        xsltReleaseRVT(transform, fragment);
    }
}

} // namespace

void XPathExtensions::releaseSince(const Mark& mark) {
    if (transform_ == nullptr)
        return;
    ReleaseUntil(transform_, transform_->tmpRVT, mark.temporary);
    ReleaseUntil(transform_, transform_->localRVT, mark.local);
}

// Order counts: for the same prefix and name, FindIn's match in the earlier set wins.
std::span<const PrefixedImplementations> OwnImplementations() {
    static const std::array<PrefixedImplementations, 5> own{{
        {"", MoreFunctionImplementations()},
        {"", RegexFunctionImplementations()},
        {"str", StringModuleImplementations()},
        {"dyn", DynamicModuleImplementations()},
        {"regexp", RegexModuleImplementations()},
    }};
    return own;
}

bool HasArity(xmlXPathParserContextPtr parser, int arguments) {
    // The library names the function it calls, and its namespace when it has one.
    const xmlXPathContext& context = *parser->context;
    const auto text = [](const xmlChar* chars) {
        return chars != nullptr ? std::string_view(reinterpret_cast<const char*>(chars)) : std::string_view();
    };
    // A namespace that belongs to no module leaves "?", so that its function is not taken for an
    // unprefixed one of the same name.
    std::string_view prefix = context.functionURI != nullptr ? "?" : "";
    for (const FunctionModule& module : FunctionModules())
        if (module.uri == text(context.functionURI))
            prefix = module.prefix;
    const FunctionSignature* function = FindFunction(prefix, text(context.function));
    // A negative maximum means no upper limit: minimum 1 and maximum -1 accept one argument or
    // more, while 1 and 2 accept just one or two.
    if (function != nullptr && arguments >= function->minimum &&
        (function->maximum < 0 || arguments <= function->maximum))
        return true;
    xmlXPathErr(parser, XPATH_INVALID_ARITY);
    return false;
}

// Arguments come off the stack last one first. The value is converted as by XPath's string(); on
// nullopt the caller has nothing to free.
std::optional<std::string> PopText(xmlXPathParserContextPtr parser) {
    xmlChar* text = xmlXPathPopString(parser);
    if (xmlXPathCheckError(parser) || text == nullptr) {
        xmlFree(text);
        return std::nullopt;
    }
    std::string popped(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return popped;
}

void PushText(xmlXPathParserContextPtr parser, std::string_view text) {
    std::string storage;
    valuePush(parser, xmlXPathNewString(Chars(text, storage)));
}

// The library's error carries only a code, so the message travels beside it, on the same thread.
void FailFunction(xmlXPathParserContextPtr parser, std::string message) {
    functionFailure = std::move(message);
    xmlXPathErr(parser, XPATH_EXPR_ERROR);
}

// Taking the message also empties the slot, so it cannot be reported again for a later evaluation.
std::optional<std::string> TakeFunctionFailure() {
    return std::exchange(functionFailure, std::nullopt);
}

bool StopRequested(xmlXPathParserContextPtr parser) {
    // A stop sets the lowest operation limit on the context (XPathEvaluator::stopWhen); no other
    // limit is ever set.
    return __atomic_load_n(&parser->context->opLimit, __ATOMIC_RELAXED) != 0;
}

} // namespace quintarel::xml::detail

namespace quintarel::xml {

// Follows the order of the table, so the unprefixed functions come first, paired with an empty
// prefix.
std::vector<std::pair<std::string_view, std::string_view>> OwnFunctionNames() {
    std::vector<std::pair<std::string_view, std::string_view>> names;
    for (const detail::PrefixedImplementations& own : detail::OwnImplementations())
        for (const detail::NamedFunction& function : own.functions)
            names.emplace_back(own.prefix, function.name);
    return names;
}

} // namespace quintarel::xml
