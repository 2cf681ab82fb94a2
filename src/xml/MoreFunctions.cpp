/*
 * Implements extra XPath functions in libxml2's calling shape and publishes them through two name
 * tables that the span functions at the end hand out. Each function checks its argument count,
 * pops its arguments off the parser's value stack, last argument first, and pushes one result;
 * when a step fails it returns without pushing one. Functions taking nodes share PopNodes for the
 * type check and ordering, and min, max and avg are one fold with different operators.
 */
#include "common/Utf8.h"
#include "xml/ExtensionFunctions.h"
#include "xpath/CaseMapping.h"

#include <array>
#include <cmath>
#include <utility>

namespace quintarel::xml::detail {
namespace {

void EndsWith(xmlXPathParserContextPtr parser, int arguments) {
    if (!HasArity(parser, arguments))
        return;
    // The last argument is on top of the stack, so the ending comes off before the text. An empty
    // ending gives true.
    auto ending = PopText(parser);
    auto text = PopText(parser);
    if (ending && text)
        valuePush(parser, xmlXPathNewBoolean(text->ends_with(*ending)));
}

// The mapping gets the whole string rather than single characters, so its result may differ in
// length from its input.
void MapCase(xmlXPathParserContextPtr parser, int arguments, std::string (*mapping)(std::string_view)) {
    if (!HasArity(parser, arguments))
        return;
    if (auto text = PopText(parser))
        PushText(parser, mapping(*text));
}

void LowerCaseFunction(xmlXPathParserContextPtr parser, int arguments) {
    MapCase(parser, arguments, LowerCase);
}

void UpperCaseFunction(xmlXPathParserContextPtr parser, int arguments) {
    MapCase(parser, arguments, UpperCase);
}

// The node-set on top of the stack, sorted into document order, or null after a type error.
Object PopNodes(xmlXPathParserContextPtr parser) {
    // The type is tested before the pop, so a value of another type stays on the stack and only
    // the error is raised.
    if (!xmlXPathStackIsNodeSet(parser)) {
        xmlXPathSetTypeError(parser);
        return nullptr;
    }
    Object nodes(valuePop(parser));
    if (nodes && nodes->nodesetval != nullptr)
        xmlXPathNodeSetSort(nodes->nodesetval);
    return nodes;
}

// The span borrows the node-set's own array, so `nodes` must outlive it. A missing or empty array
// gives an empty span, which callers can loop over unchecked.
std::span<xmlNodePtr> NodesIn(const Object& nodes) {
    if (nodes->nodesetval == nullptr || nodes->nodesetval->nodeNr <= 0)
        return {};
    return {nodes->nodesetval->nodeTab, static_cast<std::size_t>(nodes->nodesetval->nodeNr)};
}

std::string StringValue(xmlNodePtr node) {
    // The library allocates this string for the caller, so it is copied and then released.
    xmlChar* value = xmlXPathCastNodeToString(node);
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

void StringJoin(xmlXPathParserContextPtr parser, int arguments) {
    if (!HasArity(parser, arguments))
        return;
    // Empty optional means the pop failed, which differs from the empty separator used when the
    // call gives only one argument.
    std::optional<std::string> separator = arguments == 2 ? PopText(parser) : std::string();
    if (!separator)
        return;
    Object nodes = PopNodes(parser);
    if (!nodes)
        return;
    std::string joined;
    bool first = true;
    for (xmlNodePtr node : NodesIn(nodes)) {
        // False only for the first node, so separators fall between values: a, b, c with "-" give
        // "a-b-c", and no nodes give "".
        if (!std::exchange(first, false))
            joined += *separator;
        joined += StringValue(node);
    }
    PushText(parser, joined);
}

void Abs(xmlXPathParserContextPtr parser, int arguments) {
    if (!HasArity(parser, arguments))
        return;
    const double number = xmlXPathPopNumber(parser);
    if (!xmlXPathCheckError(parser))
        valuePush(parser, xmlXPathNewFloat(std::fabs(number)));
}

// Folds the numbers of the nodes' string values; nothing at all (an empty node-set) for no nodes,
// NaN when one of them is not a number.
void Aggregate(xmlXPathParserContextPtr parser, int arguments, double (*fold)(double, double), bool average) {
    if (!HasArity(parser, arguments))
        return;
    Object nodes = PopNodes(parser);
    if (!nodes)
        return;
    const std::span<xmlNodePtr> values = NodesIn(nodes);
    if (values.empty()) {
        valuePush(parser, xmlXPathNewNodeSet(nullptr));
        return;
    }
    // Starting from the first node's number spares min and max an artificial starting value; the
    // empty case has returned by now.
    double result = xmlXPathCastNodeToNumber(values.front());
    for (xmlNodePtr node : values.subspan(1)) {
        const double number = xmlXPathCastNodeToNumber(node);
        // NaN is tested explicitly because std::min and std::max compare with <, so their result
        // would depend on which side the NaN stood.
        result = std::isnan(number) || std::isnan(result) ? NAN : fold(result, number);
    }
    // For avg the fold has only summed: 2, 4 and 9 give 15, divided by 3 nodes is 5.
    valuePush(parser, xmlXPathNewFloat(average ? result / static_cast<double>(values.size()) : result));
}

void Min(xmlXPathParserContextPtr parser, int arguments) {
    Aggregate(
        parser, arguments, [](double a, double b) { return std::min(a, b); }, false);
}

void Max(xmlXPathParserContextPtr parser, int arguments) {
    Aggregate(
        parser, arguments, [](double a, double b) { return std::max(a, b); }, false);
}

void Avg(xmlXPathParserContextPtr parser, int arguments) {
    Aggregate(
        parser, arguments, [](double a, double b) { return a + b; }, true);
}

// The name of the source a node was read from ("" for nodes a function made).
void DocumentUri(xmlXPathParserContextPtr parser, int arguments) {
    if (!HasArity(parser, arguments))
        return;
    xmlNodePtr node = parser->context->node;
    Object nodes;
    if (arguments == 1) {
        nodes = PopNodes(parser);
        if (!nodes)
            return;
        // Sorted nodes make this the first in document order; an empty node-set leads to "".
        node = NodesIn(nodes).empty() ? nullptr : NodesIn(nodes).front();
    }
    xmlDocPtr document = nullptr;
    // A namespace node is really an xmlNs behind a cast pointer and has no `doc` field to read, so
    // the context's document is used.
    if (node != nullptr)
        document = node->type == XML_NAMESPACE_DECL ? parser->context->doc : node->doc;
    PushText(parser,
             document != nullptr && document->URL != nullptr ? reinterpret_cast<const char*>(document->URL) : "");
}

// EXSLT's str:padding(length[, padding]), bounded: the library's own appends a piece at a time,
// which takes hours and all memory for a length in the millions.
void Padding(xmlXPathParserContextPtr parser, int arguments) {
    constexpr double kLongest = 1 << 24;
    if (!HasArity(parser, arguments))
        return;
    std::optional<std::string> padding = arguments == 2 ? PopText(parser) : std::string(" ");
    const double length = xmlXPathPopNumber(parser);
    if (!padding || xmlXPathCheckError(parser))
        return;
    // The bound is 16777216 characters. NaN and negative lengths pass this test and give an empty
    // string, as the loop below never starts.
    if (length > kLongest) {
        FailFunction(parser, "str:padding: a length above " + std::to_string(static_cast<long>(kLongest)));
        return;
    }
    // An empty padding has no character to step over, so a space replaces it.
    if (padding->empty())
        padding = " ";
    std::string padded;
    // Counts characters, not bytes, so multi-byte padding is never cut; `at` wraps to the start:
    // "ab" with length 5 gives "ababa".
    for (std::size_t count = 0, at = 0; count < length; ++count) {
        const std::size_t start = at;
        at = NextCharacterStart(*padding, start);
        padded.append(*padding, start, at - start);
        if (at >= padding->size())
            at = 0;
    }
    PushText(parser, padded);
}

constexpr std::array<NamedFunction, 3> kStringModule{{
    {"padding", Padding},
    {"split", StrSplit},
    {"tokenize", StrTokenize},
}};

// The size is written out, so it must change with the list: too small does not compile, too large
// leaves blank entries at the end.
constexpr std::array<NamedFunction, 9> kFunctions{{
    {"abs", Abs},
    {"avg", Avg},
    {"document-uri", DocumentUri},
    {"ends-with", EndsWith},
    {"lower-case", LowerCaseFunction},
    {"max", Max},
    {"min", Min},
    {"string-join", StringJoin},
    {"upper-case", UpperCaseFunction},
}};

} // namespace

std::span<const NamedFunction> MoreFunctionImplementations() {
    return kFunctions;
}

std::span<const NamedFunction> StringModuleImplementations() {
    return kStringModule;
}

} // namespace quintarel::xml::detail
