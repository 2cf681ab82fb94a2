#pragma once

// Internal to the XML service layer: the functions beyond XPath 1.0, as the library calls them.

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quintarel::xml::detail {

// An XPath value a function owns.
struct ObjectFree {
    void operator()(xmlXPathObjectPtr object) const { xmlXPathFreeObject(object); }
};
using Object = std::unique_ptr<xmlXPathObject, ObjectFree>;

struct NamedFunction {
    std::string_view name;
    xmlXPathFunction function;
};

// XPath 2.0's string, number and document functions (no prefix).
std::span<const NamedFunction> MoreFunctionImplementations();
// matches() and replace() (no prefix).
std::span<const NamedFunction> RegexFunctionImplementations();
// Ours in place of the EXSLT library's in its str module.
std::span<const NamedFunction> StringModuleImplementations();
// Ours in place of the EXSLT library's in its dyn module: map.
std::span<const NamedFunction> DynamicModuleImplementations();

// Every function of ours by the prefix it is called with ("" for none). Registration takes from
// these only the functions the catalogue (FunctionSignatures.h) lists.
struct PrefixedImplementations {
    std::string_view prefix;
    std::span<const NamedFunction> functions;
};
std::span<const PrefixedImplementations> OwnImplementations();

// The most nodes one call of a function that builds a node-set in a loop of its own (str:tokenize,
// str:split, dyn:map) may make or gather: past it the call fails rather than take all memory.
constexpr std::size_t kMostNodesBuilt = 1 << 20;
// The EXSLT library's str:tokenize and str:split, failing past kMostNodesBuilt tokens.
void StrTokenize(xmlXPathParserContextPtr parser, int arguments);
void StrSplit(xmlXPathParserContextPtr parser, int arguments);
// EXSLT's regexp module: test, match and replace.
std::span<const NamedFunction> RegexModuleImplementations();

// Whether the call has as many arguments as the catalogue lets the function being called take; sets
// the library's arity error when not (expressions built by dyn:evaluate reach functions unchecked).
bool HasArity(xmlXPathParserContextPtr parser, int arguments);
// The argument on top of the stack as a string, or nothing after an error.
std::optional<std::string> PopText(xmlXPathParserContextPtr parser);
void PushText(xmlXPathParserContextPtr parser, std::string_view text);

// Ends the evaluation with an error the evaluator reports in these words.
void FailFunction(xmlXPathParserContextPtr parser, std::string message);
// The words of the last FailFunction on this thread, taken once.
std::optional<std::string> TakeFunctionFailure();
// Whether the evaluation under way was asked to stop (XPathEvaluator::stopWhen): a loop of a
// function's own looks between its steps.
bool StopRequested(xmlXPathParserContextPtr parser);

} // namespace quintarel::xml::detail
