#include "xml/ExtensionFunctions.h"

#include "common/Text.h"
#include "common/Utf8.h"

#include <libxslt/extensions.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>

#include <array>
#include <bitset>
#include <unordered_set>

namespace quintarel::xml::detail {
namespace {

constexpr const char* kStringsUri = "http://exslt.org/strings";
constexpr const char* kCommonUri = "http://exslt.org/common";

std::string TooMany(std::string_view function, std::string_view what) {
    return std::string(function) + ": more than " + std::to_string(kMostNodesBuilt) + " " + std::string(what);
}

// Calls `visit` with each UTF-8 character of the text, as its bytes.
template <typename Visit> void ForEachCharacter(std::string_view text, Visit visit) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = NextCharacterStart(text, at);
        visit(text.substr(at, end - at));
        at = end;
    }
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    ForEachCharacter(text, [&](std::string_view) { ++count; });
    return count;
}

// The tokens str:tokenize makes: runs of characters none of which is a delimiter; every character
// when there are no delimiters.
std::size_t TokenizeCount(std::string_view text, std::string_view delimiters) {
    if (delimiters.empty())
        return CharacterCount(text);
    std::bitset<128> ascii;
    std::unordered_set<std::string_view> others;
    ForEachCharacter(delimiters, [&](std::string_view character) {
        if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 128)
            ascii.set(static_cast<unsigned char>(character[0]));
        else
            others.insert(character);
    });
    std::size_t count = 0;
    bool inToken = false;
    ForEachCharacter(text, [&](std::string_view character) {
        const bool delimiter = character.size() == 1 && static_cast<unsigned char>(character[0]) < 128
                                   ? ascii.test(static_cast<unsigned char>(character[0]))
                                   : others.count(character) > 0;
        if (!delimiter && !inToken)
            ++count;
        inToken = !delimiter;
    });
    return count;
}

// The tokens str:split makes: the non-empty pieces between occurrences of the separator (matched
// without regard to ASCII case); every character when the separator is empty.
std::size_t SplitCount(std::string_view text, std::string_view separator) {
    if (separator.empty())
        return CharacterCount(text);
    const std::string folded = LowerAscii(text);
    const std::string pattern = LowerAscii(separator);
    std::size_t count = 0;
    std::size_t tokenStart = 0;
    for (std::size_t at = folded.find(pattern); at != std::string::npos; at = folded.find(pattern, tokenStart)) {
        if (at > tokenStart)
            ++count;
        tokenStart = at + pattern.size();
    }
    return count + (tokenStart < folded.size() ? 1 : 0);
}

xmlXPathFunction LibraryStringFunction(const char* name) {
    return xsltExtModuleFunctionLookup(reinterpret_cast<const xmlChar*>(name),
                                       reinterpret_cast<const xmlChar*>(kStringsUri));
}

struct TokenFunction {
    const char* name;
    const char* defaultSecond; // the delimiters or separator when the call gives none
    std::size_t (*count)(std::string_view text, std::string_view second);
    xmlXPathFunction library;
};

// Runs the EXSLT library's own str:tokenize or str:split once the tokens it would make are known
// to stay within the bound: it makes them in one pass, without looking back.
void BoundedTokens(xmlXPathParserContextPtr parser, int arguments, const TokenFunction& function) {
    if (!HasArity(parser, arguments))
        return;
    std::optional<std::string> second = arguments == 2 ? PopText(parser) : std::string(function.defaultSecond);
    if (!second)
        return;
    std::optional<std::string> text = PopText(parser);
    if (!text)
        return;
    if (function.count(*text, *second) > kMostNodesBuilt) {
        FailFunction(parser, TooMany(function.name, "tokens"));
        return;
    }
    PushText(parser, *text);
    PushText(parser, *second);
    function.library(parser, 2);
}

struct CompiledFree {
    void operator()(xmlXPathCompExprPtr compiled) const { xmlXPathFreeCompExpr(compiled); }
};

// A node in the EXSLT common namespace holding a value dyn:map got, as the EXSLT library makes it.
xmlNodePtr ValueNode(xmlDocPtr container, const char* name, const xmlChar* text) {
    xmlNodePtr node =
        xmlNewChild(reinterpret_cast<xmlNodePtr>(container), nullptr, reinterpret_cast<const xmlChar*>(name), text);
    if (node != nullptr)
        node->ns =
            xmlNewNs(node, reinterpret_cast<const xmlChar*>(kCommonUri), reinterpret_cast<const xmlChar*>("exsl"));
    return node;
}

// The nodes dyn:map gathers: each once, checked against the bound as they come.
class MapResult {
public:
    MapResult(xmlDocPtr container, xmlNodeSetPtr nodes) : container_(container), nodes_(nodes) {}

    // Adds what one evaluation gave; false once more than the bound have come.
    bool add(const xmlXPathObject& value) {
        switch (value.type) {
        case XPATH_NODESET:
            if (value.nodesetval != nullptr)
                for (int i = 0; i < value.nodesetval->nodeNr; ++i)
                    if (!addNode(value.nodesetval->nodeTab[i]))
                        return false;
            return true;
        case XPATH_BOOLEAN:
            return addNode(
                ValueNode(container_, "boolean", reinterpret_cast<const xmlChar*>(value.boolval ? "true" : "")));
        case XPATH_NUMBER: {
            xmlChar* text = xmlXPathCastNumberToString(value.floatval);
            xmlNodePtr node = ValueNode(container_, "number", text);
            xmlFree(text);
            return addNode(node);
        }
        case XPATH_STRING:
            return addNode(ValueNode(container_, "string", value.stringval));
        default:
            return true;
        }
    }

private:
    // A node set would check each new node against all before it: the set of those seen does it at once.
    bool addNode(xmlNodePtr node) {
        if (++gathered_ > kMostNodesBuilt)
            return false;
        if (node != nullptr && (node->type == XML_NAMESPACE_DECL || seen_.insert(node).second))
            xmlXPathNodeSetAddUnique(nodes_, node);
        return true;
    }

    xmlDocPtr container_;
    xmlNodeSetPtr nodes_;
    std::unordered_set<xmlNodePtr> seen_;
    std::size_t gathered_ = 0;
};

// EXSLT's dyn:map(nodes, expression): what the expression gives for each node, in one node-set. As
// the EXSLT library has it, but each node is merged in at once rather than compared with all the
// others, the loop answers a cancel, and it fails past the bound on the nodes it gathers (a nested
// map gathers the square of its nodes).
void Map(xmlXPathParserContextPtr parser, int arguments) {
    if (!HasArity(parser, arguments))
        return;
    std::optional<std::string> expression = PopText(parser);
    if (!expression)
        return;
    if (!xmlXPathStackIsNodeSet(parser)) {
        xmlXPathSetTypeError(parser);
        return;
    }
    Object nodes(valuePop(parser));
    Object result(xmlXPathNewNodeSet(nullptr));
    xsltTransformContextPtr transform = xsltXPathGetTransformContext(parser);
    xmlDocPtr container = transform != nullptr ? xsltCreateRVT(transform) : nullptr;
    if (!result || container == nullptr) {
        xmlXPathErr(parser, XPATH_MEMORY_ERROR);
        return;
    }
    xsltRegisterLocalRVT(transform, container);
    xmlXPathContextPtr context = parser->context;
    std::unique_ptr<xmlXPathCompExpr, CompiledFree> compiled(
        expression->empty() ? nullptr
                            : xmlXPathCtxtCompile(context, reinterpret_cast<const xmlChar*>(expression->c_str())));
    xmlNodeSetPtr set = nodes->nodesetval;
    if (compiled && set != nullptr && set->nodeNr > 0) {
        xmlXPathNodeSetSort(set);
        const xmlDocPtr oldDocument = context->doc;
        const xmlNodePtr oldNode = context->node;
        const int oldSize = context->contextSize;
        const int oldPosition = context->proximityPosition;
        MapResult gathered(container, result->nodesetval);
        context->contextSize = set->nodeNr;
        std::optional<std::string> failure;
        for (int i = 0; i < set->nodeNr && !failure; ++i) {
            if (StopRequested(parser)) {
                failure = "Cancelled";
                break;
            }
            xmlNodePtr node = set->nodeTab[i];
            xmlNodePtr owner = node;
            if (node->type == XML_NAMESPACE_DECL) {
                // A namespace node's owner element is kept in its `next`.
                owner = reinterpret_cast<xmlNodePtr>(reinterpret_cast<xmlNsPtr>(node)->next);
                if (owner == nullptr || owner->type != XML_ELEMENT_NODE)
                    continue;
            }
            context->proximityPosition = i + 1;
            context->node = node;
            context->doc = owner->doc;
            Object value(xmlXPathCompiledEval(compiled.get(), context));
            if (value && !gathered.add(*value))
                failure = TooMany("dyn:map", "nodes");
        }
        context->doc = oldDocument;
        context->node = oldNode;
        context->contextSize = oldSize;
        context->proximityPosition = oldPosition;
        if (failure) {
            FailFunction(parser, *failure);
            return;
        }
    }
    valuePush(parser, result.release());
}

constexpr std::array<NamedFunction, 1> kDynamicModule{{
    {"map", Map},
}};

} // namespace

void StrTokenize(xmlXPathParserContextPtr parser, int arguments) {
    static const xmlXPathFunction library = LibraryStringFunction("tokenize");
    BoundedTokens(parser, arguments, {"str:tokenize", "\t\r\n ", TokenizeCount, library});
}

void StrSplit(xmlXPathParserContextPtr parser, int arguments) {
    static const xmlXPathFunction library = LibraryStringFunction("split");
    BoundedTokens(parser, arguments, {"str:split", " ", SplitCount, library});
}

std::span<const NamedFunction> DynamicModuleImplementations() {
    return kDynamicModule;
}

} // namespace quintarel::xml::detail
