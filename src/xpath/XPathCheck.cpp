/*
 * Goes through an expression's tokens once, left to right, stopping at the first fault and
 * otherwise gathering facts about what the expression reaches and names. Scanner keeps a stack of
 * open parentheses and brackets, and each group collects its own arguments. A function's name is
 * looked up when its parenthesis opens, but its argument count and literal patterns are judged
 * when it closes. CheckXPath adds the ancestor-tag fact after a scan without fault.
 */
#include "xpath/XPathCheck.h"

#include "xpath/AncestorTags.h"
#include "xpath/FunctionSignatures.h"
#include "xpath/Regex.h"
#include "xpath/XPathTokens.h"

#include <algorithm>
#include <array>

namespace quintarel {
namespace {

// What can lead an expression out of its context node's subtree.
constexpr std::array<std::string_view, 8> kOutwardAxes{
    "parent",    "ancestor",          "ancestor-or-self", "preceding", "preceding-sibling",
    "following", "following-sibling", "namespace"};
// id() finds elements anywhere in the document, and lang() also looks at ancestors for xml:lang.
constexpr std::array<std::string_view, 2> kOutwardFunctions{"id", "lang"};

// The library's own wording for these faults.
constexpr std::string_view kUnknownFunction = "Unregistered function";
constexpr std::string_view kWrongArguments = "Invalid number of arguments";
constexpr std::string_view kUndefinedVariable = "Undefined variable";
constexpr std::string_view kInvalidExpression = "Invalid expression";

// A string literal that makes up a whole argument of a call: where its text starts, and the text.
struct Literal {
    // Counted in the whole expression, past the opening quote, so an offset inside the text can
    // simply be added to it.
    std::size_t offset = 0;
    std::string_view text;
};

// An open parenthesis or bracket while scanning.
struct Group {
    char close = ')';
    bool call = false;
    std::string_view prefix;
    // Null for plain parentheses and predicates; set for every call, because openCall pushes a
    // group only after the lookup succeeds.
    const FunctionSignature* function = nullptr;
    std::size_t nameOffset = 0;
    int commas = 0;
    bool hasContent = false;
    std::size_t argumentTokens = 0; // in the argument being read
    std::optional<Literal> argumentLiteral;
    // Indexed by argument position; an argument that is not a lone literal holds an empty entry.
    std::vector<std::optional<Literal>> literals; // per argument read
};

// Where the regular-expression functions take their pattern, flags and replacement (-1: none).
struct RegexArguments {
    std::string_view prefix;
    std::string_view name;
    RegexFlavour flavour;
    int pattern;
    int flags;
    int replacement;
};
// Positions count from 0, the input string being argument 0. The two replace functions differ in
// order: flags come last in XPath's, the replacement comes last in EXSLT's.
constexpr std::array<RegexArguments, 5> kRegexArguments{{
    {"", "matches", RegexFlavour::XPath, 1, 2, -1},
    {"", "replace", RegexFlavour::XPath, 1, 3, 2},
    {"regexp", "test", RegexFlavour::Exslt, 1, 2, -1},
    {"regexp", "match", RegexFlavour::Exslt, 1, 2, -1},
    {"regexp", "replace", RegexFlavour::Exslt, 1, 2, 3},
}};

// Serves for one run, which moves the result out. It keeps a view of the expression, whose text
// must outlive it.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text), tokens_(TokenizeXPath(text)) {}

    Expected<XPathFacts, XPathError> run() {
        // Stopping at the first error matters, since a later fail() would overwrite it.
        for (std::size_t at = 0; at < tokens_.size() && !error_; ++at)
            step(at);
        // A group still open is reported at the end of the text: `a[1` gives offset 3.
        if (!error_ && !groups_.empty())
            fail(kInvalidExpression, text_.size());
        if (error_)
            return std::move(*error_);
        return std::move(result_);
    }

private:
    void step(std::size_t at) {
        const XPathToken& token = tokens_[at];
        using Kind = XPathTokenKind;
        // The start counts as following an operator, so a leading slash is seen as beginning an
        // absolute path.
        const Kind previous = at == 0 ? Kind::Operator : tokens_[at - 1].kind;
        // Counted before the switch can push a new group, so an opening token belongs to the group
        // around it. Closing tokens do not count, which leaves `f()` without content.
        if (token.kind != Kind::CloseParen && token.kind != Kind::CloseBracket && !groups_.empty()) {
            groups_.back().hasContent = true;
            if (token.kind != Kind::Comma)
                ++groups_.back().argumentTokens;
        }
        switch (token.kind) {
        case Kind::Literal:
            // Only a literal that is its argument's first token is noted; tokens after it raise
            // the count, and endArgument then drops it.
            if (!groups_.empty() && groups_.back().argumentTokens == 1)
                groups_.back().argumentLiteral = Literal{token.offset + 1, token.literalValue()};
            break;
        case Kind::DotDot:
            result_.staysInside = false;
            break;
        case Kind::Variable:
            fail(kUndefinedVariable, token.offset);
            break;
        case Kind::OpenParen:
            // The parentheses of a node test such as `text()` take the other branch and are not
            // checked as a call.
            if (previous == Kind::FunctionName)
                openCall(tokens_[at - 1]);
            else
                groups_.emplace_back();
            break;
        case Kind::OpenBracket:
            groups_.emplace_back().close = ']';
            break;
        case Kind::CloseParen:
        case Kind::CloseBracket:
            closeGroup(token.text.front());
            break;
        case Kind::Comma:
            if (!groups_.empty()) {
                ++groups_.back().commas;
                endArgument(groups_.back());
            }
            break;
        case Kind::Slash:
        case Kind::DoubleSlash:
            if (OperandMayFollow(previous))
                result_.staysInside = false; // an absolute path starts here
            break;
        case Kind::AxisName:
            if (IsAnyOf(token.text, kOutwardAxes))
                result_.staysInside = false;
            break;
        case Kind::NameTest:
            // The xml prefix is bound by the XML namespaces standard itself and needs no
            // declaration. A prefix used twice is listed twice, each with its own offset.
            if (!token.prefix().empty() && token.prefix() != "xml")
                result_.prefixes.push_back({std::string(token.prefix()), token.offset});
            break;
        default:
            break;
        }
    }

    void openCall(const XPathToken& name) {
        Group group;
        group.call = true;
        group.prefix = name.prefix();
        group.nameOffset = name.offset;
        if (group.prefix.empty() && IsAnyOf(name.local(), kOutwardFunctions))
            result_.staysInside = false;
        if (!group.prefix.empty())
            result_.callsPrefixedFunctions = true;
        group.function = FindFunction(group.prefix, name.local());
        if (group.function == nullptr) {
            fail(kUnknownFunction, name.offset);
            return;
        }
        groups_.push_back(group);
    }

    void closeGroup(char close) {
        if (groups_.empty() || groups_.back().close != close)
            return; // the library judged the nesting; nothing more to learn here
        // Copied before the pop, which destroys the stack's own element.
        Group group = groups_.back();
        groups_.pop_back();
        if (!group.call)
            return;
        // One comma makes two arguments, but no comma means one or none, and hasContent tells
        // which.
        const int arguments = group.hasContent ? group.commas + 1 : 0;
        const FunctionSignature& function = *group.function;
        // A negative maximum means no upper limit.
        if (arguments < function.minimum || (function.maximum >= 0 && arguments > function.maximum)) {
            fail(kWrongArguments, group.nameOffset);
            return;
        }
        // No comma follows the last argument, so it is ended here; otherwise checkRegexArguments
        // would take it for an omitted one.
        endArgument(group);
        checkRegexArguments(group);
    }

    // Files the finished argument and clears the counters for the next. `'a'` is one token and
    // keeps its literal; `'a' = 'b'` is three and does not, as its value is not the literal's
    // text.
    static void endArgument(Group& group) {
        group.literals.push_back(group.argumentTokens == 1 ? group.argumentLiteral : std::nullopt);
        group.argumentTokens = 0;
        group.argumentLiteral.reset();
    }

    // A pattern, flags or replacement written as a literal is judged now, where its fault can be shown.
    void checkRegexArguments(const Group& group) {
        auto found = std::find_if(kRegexArguments.begin(), kRegexArguments.end(), [&](const RegexArguments& r) {
            return r.prefix == group.prefix && r.name == group.function->name;
        });
        if (found == kRegexArguments.end())
            return;
        // An argument's literal; an omitted (optional) argument counts as an empty literal.
        auto literal = [&](int index) -> std::optional<Literal> {
            const auto at = static_cast<std::size_t>(index);
            // In `matches(@n, 'a')` the flags index 2 is past the two arguments, so empty flags
            // are used. An argument that is present but computed gives nothing, and its check is
            // skipped.
            return at < group.literals.size() ? group.literals[at] : Literal{group.nameOffset, {}};
        };
        const auto pattern = literal(found->pattern);
        const auto flags = literal(found->flags);
        // Both must be known, because flags such as x change how a pattern is read.
        if (pattern && flags) {
            auto compiled = Regex::Compile(pattern->text, flags->text, found->flavour);
            if (!compiled) {
                const auto& offset = compiled.error().offset;
                // An error with an offset lies in the pattern, one without in the flags. In
                // `matches(@n, '(a')` the pattern's text starts at 13, so a fault at its byte 2 is
                // shown at 15.
                fail(compiled.error().message, offset ? pattern->offset + *offset : flags->offset);
                return;
            }
        }
        if (found->replacement < 0)
            return;
        // Judged even when the pattern or flags are computed, since it does not depend on them.
        if (const auto replacement = literal(found->replacement))
            if (auto checked = CheckReplacement(replacement->text); !checked)
                fail(checked.error().message, replacement->offset + checked.error().offset.value_or(0));
    }

    // Copies the expression into the error, which can therefore outlive the scanner and its view.
    void fail(std::string_view message, std::size_t offset) {
        error_ = XPathError{std::string(message), offset, std::string(text_)};
    }

    std::string_view text_;
    std::vector<XPathToken> tokens_;
    std::vector<Group> groups_;
    XPathFacts result_;
    std::optional<XPathError> error_;
};

} // namespace

Expected<XPathFacts, XPathError> CheckXPath(std::string_view expression) {
    auto facts = Scanner(expression).run();
    // Asked only when the expression may leave the subtree; an error is passed on untouched.
    if (facts && !facts->staysInside)
        facts->readsOnlyAncestorTags = ReadsOnlyAncestorTags(expression);
    return facts;
}

} // namespace quintarel
