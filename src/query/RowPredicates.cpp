#include "query/RowPredicates.h"

#include "xpath/XPathCheck.h"
#include "xpath/XPathTokens.h"

#include <algorithm>
#include <array>

namespace quintarel {
namespace {

// Functions whose value is a boolean or a string, never a number: a predicate made of one of them
// is a plain test.
constexpr std::array<std::string_view, 9> kBooleanFunctions{"boolean",     "not",       "true",    "false", "contains",
                                                            "starts-with", "ends-with", "matches", "lang"};
constexpr std::array<std::string_view, 13> kStringFunctions{
    "string",     "concat", "substring",     "substring-after", "substring-before", "translate", "normalize-space",
    "local-name", "name",   "namespace-uri", "lower-case",      "upper-case",       "replace"};
constexpr std::array<std::string_view, 8> kLogic{"and", "or", "=", "!=", "<", "<=", ">", ">="};
constexpr std::array<std::string_view, 5> kArithmetic{"+", "-", "*", "div", "mod"};
// Reads a predicate's tokens and learns what decides whether it can be judged on the row alone.
// "Surface" is outside any parenthesis or bracket of the predicate; "outer" is outside its own
// brackets, where position() and last() would mean the row's place.
class PredicateScan {
public:
    explicit PredicateScan(std::string_view text) : text_(text), tokens_(TokenizeXPath(text)) {}

    bool judgedOnTheRowAlone() {
        if (auto facts = CheckXPath(text_);
            !facts || !facts->readsOnlyAncestorTags || facts->callsPrefixedFunctions || !facts->prefixes.empty())
            return false;
        for (std::size_t at = 0; at < tokens_.size() && ok_; ++at)
            token(at);
        return ok_ && neverANumber();
    }

private:
    // XPath's types are known before evaluation: comparisons and logic give booleans, arithmetic
    // numbers, paths node-sets, and a function call its function's type.
    bool neverANumber() const {
        if (logic_)
            return true;
        if (arithmetic_ || first_ == First::Number || first_ == First::Other)
            return false;
        if (first_ == First::Call) // a call that is the whole predicate
            return ClosingToken(tokens_, firstCall_ + 1) + 1 == tokens_.size() &&
                   (IsAnyOf(tokens_[firstCall_].text, kBooleanFunctions) ||
                    IsAnyOf(tokens_[firstCall_].text, kStringFunctions));
        return true; // a path or a string literal
    }

    void token(std::size_t at) {
        using Kind = XPathTokenKind;
        const XPathToken& token = tokens_[at];
        const bool surface = parens_ == 0 && brackets_ == 0;
        switch (token.kind) {
        case Kind::Literal: // a string: true when not empty
        case Kind::Dot:
        case Kind::DotDot:
        case Kind::NameTest:
        case Kind::NodeType:
        case Kind::AxisName:
        case Kind::Slash:
        case Kind::DoubleSlash:
        case Kind::At:
            noteFirst(First::Path);
            break;
        case Kind::Number:
            noteFirst(First::Number);
            break;
        case Kind::FunctionName:
            if (first_ == First::None)
                firstCall_ = at;
            noteFirst(First::Call);
            if (token.text == "document-uri" || (brackets_ == 0 && (token.text == "position" || token.text == "last")))
                ok_ = false;
            break;
        case Kind::OpenParen:
        case Kind::OpenBracket:
            // A parenthesised expression or a filter: its type is not worth working out.
            if (at == 0 || (tokens_[at - 1].kind != Kind::FunctionName && tokens_[at - 1].kind != Kind::NodeType))
                noteFirst(First::Other);
            (token.kind == Kind::OpenParen ? parens_ : brackets_) += 1;
            break;
        case Kind::CloseParen:
        case Kind::CloseBracket:
            (token.kind == Kind::CloseParen ? parens_ : brackets_) -= 1;
            break;
        case Kind::Operator:
            if (surface && IsAnyOf(token.text, kLogic))
                logic_ = true;
            if (surface && IsAnyOf(token.text, kArithmetic))
                arithmetic_ = true;
            break;
        case Kind::DoubleColon:
        case Kind::Comma:
            break;
        case Kind::Variable:
        case Kind::Unknown:
            ok_ = false;
            break;
        }
    }

    enum class First { None, Path, Number, Call, Other };
    void noteFirst(First kind) {
        if (first_ == First::None)
            first_ = kind;
    }

    std::string_view text_;
    std::vector<XPathToken> tokens_;
    bool ok_ = true;
    int parens_ = 0;
    int brackets_ = 0;
    bool logic_ = false;      // a comparison, "and" or "or" on the surface: a boolean
    bool arithmetic_ = false; // an arithmetic operator on the surface: a number
    First first_ = First::None;
    std::size_t firstCall_ = 0;
};

// Reads into `rows` the predicates that stand side by side from tokens[open] to the end of the
// expression: one of them may be a position; every other must be judged on the row alone.
bool ReadPredicates(std::string_view expression, const std::vector<XPathToken>& tokens, std::size_t open,
                    StreamableRows& rows) {
    while (open < tokens.size()) {
        if (tokens[open].kind != XPathTokenKind::OpenBracket)
            return false; // a step after a predicate
        const std::size_t close = ClosingToken(tokens, open);
        if (close == tokens.size())
            return false;
        std::string predicate(expression.substr(tokens[open].end(), tokens[close].offset - tokens[open].end()));
        if (auto position = ParseRowPosition(predicate); position && !rows.position)
            rows.position = position;
        else if (PredicateScan(predicate).judgedOnTheRowAlone())
            (rows.position ? rows.afterPosition : rows.predicates).push_back(std::move(predicate));
        else
            return false;
        open = close + 1;
        // Predicates stand side by side, with nothing after the last.
        if (tokens[close].end() != (open < tokens.size() ? tokens[open].offset : expression.size()))
            return false;
    }
    return true;
}

bool IsUnion(const XPathToken& token) {
    return token.kind == XPathTokenKind::Operator && token.text == "|";
}

} // namespace

std::optional<StreamableRows> SplitStreamableRows(std::string_view expression) {
    const auto tokens = TokenizeXPath(expression);
    if (!tokens.empty() && tokens.front().kind == XPathTokenKind::OpenParen) {
        // A filter on the whole sequence: worth streaming only for a position, which ends the read early.
        const std::size_t close = ClosingToken(tokens, 0);
        if (close + 1 >= tokens.size())
            return std::nullopt;
        auto rows = SplitStreamableRows(expression.substr(tokens[0].end(), tokens[close].offset - tokens[0].end()));
        if (!rows || rows->position || tokens[close].end() != tokens[close + 1].offset ||
            !ReadPredicates(expression, tokens, close + 1, *rows) || !rows->position)
            return std::nullopt;
        rows->acrossTheSource = true;
        return rows;
    }
    auto at = std::find_if(tokens.begin(), tokens.end(), [](const XPathToken& token) {
        return token.kind == XPathTokenKind::OpenBracket || token.kind == XPathTokenKind::Literal;
    });
    // A predicate after a union belongs to its last path alone.
    if (at != tokens.end() && (at->kind == XPathTokenKind::Literal || std::any_of(tokens.begin(), at, IsUnion)))
        return std::nullopt;
    StreamableRows rows;
    rows.path = std::string(expression.substr(0, at == tokens.end() ? expression.size() : at->offset));
    if (!ReadPredicates(expression, tokens, static_cast<std::size_t>(at - tokens.begin()), rows))
        return std::nullopt;
    return rows;
}

} // namespace quintarel
