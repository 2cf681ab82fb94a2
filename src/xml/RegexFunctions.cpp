/*
 * Implements the regular expression functions that XPath expressions call, in two tables whose
 * entries differ in regex flavour and argument order. A call checks its argument count, pops its
 * texts, gets the compiled pattern, then pushes a result or fails the evaluation. The compiled
 * pattern is kept per thread, so the functions share it without a lock.
 */
#include "xml/ExtensionFunctions.h"
#include "xpath/Regex.h"

#include <libxslt/extensions.h>
#include <libxslt/xsltInternals.h>

#include <array>

namespace quintarel::xml::detail {
namespace {

// The pattern last compiled on this thread: a column calls the same pattern once per row.
const Regex* CompiledPattern(xmlXPathParserContextPtr parser, const std::string& pattern, const std::string& flags,
                             RegexFlavour flavour) {
    struct Last {
        std::string pattern;
        std::string flags;
        RegexFlavour flavour;
        Regex regex;
    };
    // One entry per thread, keyed by pattern, flags and flavour together, since the same pattern
    // text can compile differently under each. The returned pointer holds only until a call on
    // this thread compiles another key, so callers use it at once and don't store it. A pattern
    // that fails to compile leaves the earlier entry in place.
    thread_local std::optional<Last> last;
    if (last && last->pattern == pattern && last->flags == flags && last->flavour == flavour)
        return &last->regex;
    auto compiled = Regex::Compile(pattern, flags, flavour);
    if (!compiled) {
        FailFunction(parser, compiled.error().message);
        return nullptr;
    }
    last.emplace(Last{pattern, flags, flavour, std::move(compiled).value()});
    return &last->regex;
}

// Pushes the value, or fails the evaluation with the error.
template <typename T, typename Push>
void Deliver(xmlXPathParserContextPtr parser, Expected<T, Error> outcome, Push push) {
    if (outcome)
        push(std::move(outcome).value());
    else
        FailFunction(parser, outcome.error().message);
}

// Pops the arguments from the last to the first into `texts`; false after an error.
template <std::size_t N>
bool PopTexts(xmlXPathParserContextPtr parser, int arguments, std::array<std::string, N>& texts) {
    // The last argument is on top of the stack, hence the count downwards. Slots past the count
    // stay empty: matches() with two arguments leaves texts[2] as "", which serves as no flags.
    // The index is not checked against N here, so HasArity has to run first.
    for (int i = arguments - 1; i >= 0; --i) {
        auto text = PopText(parser);
        if (!text)
            return false;
        texts[static_cast<std::size_t>(i)] = std::move(*text);
    }
    return true;
}

void PushBoolean(xmlXPathParserContextPtr parser, bool value) {
    valuePush(parser, xmlXPathNewBoolean(value));
}

// matches(text, pattern[, flags]); regexp:test(text, pattern[, flags]).
void Test(xmlXPathParserContextPtr parser, int arguments, RegexFlavour flavour) {
    std::array<std::string, 3> texts;
    if (!HasArity(parser, arguments) || !PopTexts(parser, arguments, texts))
        return;
    if (const Regex* regex = CompiledPattern(parser, texts[1], texts[2], flavour))
        Deliver(parser, regex->matches(texts[0]), [&](bool found) { PushBoolean(parser, found); });
}

void Matches(xmlXPathParserContextPtr parser, int arguments) {
    Test(parser, arguments, RegexFlavour::XPath);
}

void RegexpTest(xmlXPathParserContextPtr parser, int arguments) {
    Test(parser, arguments, RegexFlavour::Exslt);
}

void Replace(xmlXPathParserContextPtr parser, const std::string& text, const std::string& pattern,
             const std::string& flags, const std::string& replacement, RegexFlavour flavour) {
    if (const Regex* regex = CompiledPattern(parser, pattern, flags, flavour))
        Deliver(parser, regex->replace(text, replacement),
                [&](const std::string& replaced) { PushText(parser, replaced); });
}

// replace(text, pattern, replacement[, flags])
void ReplaceFunction(xmlXPathParserContextPtr parser, int arguments) {
    std::array<std::string, 4> texts;
    if (HasArity(parser, arguments) && PopTexts(parser, arguments, texts))
        Replace(parser, texts[0], texts[1], texts[3], texts[2], RegexFlavour::XPath);
}

// regexp:replace(text, pattern, flags, replacement)
void RegexpReplace(xmlXPathParserContextPtr parser, int arguments) {
    std::array<std::string, 4> texts;
    // Flags come before the replacement here, so slots 2 and 3 go to Replace the other way round
    // from ReplaceFunction.
    if (HasArity(parser, arguments) && PopTexts(parser, arguments, texts))
        Replace(parser, texts[0], texts[1], texts[2], texts[3], RegexFlavour::Exslt);
}

// regexp:match(text, pattern[, flags]): a node-set of "match" elements in a fragment the
// evaluator's transform context owns.
void RegexpMatch(xmlXPathParserContextPtr parser, int arguments) {
    std::array<std::string, 3> texts;
    if (!HasArity(parser, arguments) || !PopTexts(parser, arguments, texts))
        return;
    const Regex* regex = CompiledPattern(parser, texts[1], texts[2], RegexFlavour::Exslt);
    if (regex == nullptr)
        return;
    // When nothing matches, the loop adds nothing and an empty node-set is pushed.
    Deliver(parser, regex->matchTexts(texts[0]), [&](const std::vector<std::string>& matches) {
        xsltTransformContextPtr transform = xsltXPathGetTransformContext(parser);
        xmlDocPtr fragment = transform != nullptr ? xsltCreateRVT(transform) : nullptr;
        xmlXPathObjectPtr result = xmlXPathNewNodeSet(nullptr);
        // Without a transform context no fragment is made, so that case ends here too and is
        // reported as a memory error.
        if (fragment == nullptr || result == nullptr) {
            xmlXPathFreeObject(result);
            xmlXPathErr(parser, XPATH_MEMORY_ERROR);
            return;
        }
        // The node-set only points at its nodes, so the fragment must outlive this call;
        // registering it leaves its release to the transform context.
        xsltRegisterTmpRVT(transform, fragment);
        for (const std::string& match : matches) {
            // The raw variant takes the match as plain text, so an ampersand in it stays a
            // character and does not start an entity reference.
            xmlNodePtr element = xmlNewDocRawNode(fragment, nullptr, reinterpret_cast<const xmlChar*>("match"),
                                                  reinterpret_cast<const xmlChar*>(match.c_str()));
            if (element == nullptr)
                continue;
            xmlAddChild(reinterpret_cast<xmlNodePtr>(fragment), element);
            // Every element is new, so the set can skip the search for duplicates, which would
            // grow with each match added.
            xmlXPathNodeSetAddUnique(result->nodesetval, element);
        }
        valuePush(parser, result);
    });
}

constexpr std::array<NamedFunction, 2> kFunctions{{
    {"matches", Matches},
    {"replace", ReplaceFunction},
}};

constexpr std::array<NamedFunction, 3> kModule{{
    {"match", RegexpMatch},
    {"replace", RegexpReplace},
    {"test", RegexpTest},
}};

} // namespace

// The tables have static storage, so the spans handed out stay valid after the return.
std::span<const NamedFunction> RegexFunctionImplementations() {
    return kFunctions;
}

std::span<const NamedFunction> RegexModuleImplementations() {
    return kModule;
}

} // namespace quintarel::xml::detail
