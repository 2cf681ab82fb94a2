#include "query/RowPredicates.h"

#include "common/Text.h"
#include "xpath/XPathCheck.h"

#include <algorithm>
#include <array>

namespace quintarel {
namespace {

// Functions whose value is never a number: a predicate made of one of them is a plain test.
constexpr std::array<std::string_view, 21> kTestFunctions{
    "boolean",         "not",        "true",   "false",         "contains",        "starts-with",      "ends-with",
    "matches",         "string",     "concat", "substring",     "substring-after", "substring-before", "translate",
    "normalize-space", "local-name", "name",   "namespace-uri", "lower-case",      "upper-case",       "replace"};
constexpr std::array<std::string_view, 4> kNodeTypes{"comment", "text", "processing-instruction", "node"};

template <std::size_t N> bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

constexpr std::size_t kNone = std::string_view::npos;

// Where the bracket or parenthesis opened at `open` closes, string literals skipped; kNone when never.
std::size_t GroupEnd(std::string_view text, std::size_t open) {
    int depth = 0;
    for (std::size_t at = open; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
            at = text.find(c, at + 1);
            if (at == kNone)
                return kNone;
        } else if (c == '[' || c == '(') {
            ++depth;
        } else if ((c == ']' || c == ')') && --depth == 0) {
            return at;
        }
    }
    return kNone;
}

// Reads a predicate token by token and learns what decides whether it can be judged on the row
// alone. "Surface" is outside any parenthesis or bracket of the predicate; "outer" is outside its
// own brackets, where position() and last() would mean the row's place.
class PredicateScan {
public:
    explicit PredicateScan(std::string_view text) : text_(text) {}

    bool judgedOnTheRowAlone() {
        if (auto facts = CheckXPath(text_);
            !facts || !facts->staysInside || facts->callsPrefixedFunctions || !facts->prefixes.empty())
            return false;
        while (ok_) {
            while (at_ < text_.size() && IsXmlBlank(text_[at_]))
                ++at_;
            if (at_ >= text_.size())
                break;
            token();
        }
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
        if (first_ == First::Call)
            return surfaceTokens_ == 1 && Contains(kTestFunctions, firstCall_);
        return true; // a path or a string literal
    }

    void token() {
        const char c = text_[at_];
        const bool surface = parens_ == 0 && brackets_ == 0;
        if (surface)
            ++surfaceTokens_;
        if (c == '"' || c == '\'') {
            const std::size_t end = text_.find(c, at_ + 1);
            at_ = end == kNone ? text_.size() : end + 1;
            noteFirst(First::Path); // a string: true when not empty
            operand();
        } else if (IsDigit(c) || (c == '.' && at_ + 1 < text_.size() && IsDigit(text_[at_ + 1]))) {
            while (at_ < text_.size() && (IsDigit(text_[at_]) || text_[at_] == '.'))
                ++at_;
            noteFirst(First::Number);
            operand();
        } else if (c == '.') {
            at_ += at_ + 1 < text_.size() && text_[at_ + 1] == '.' ? 2 : 1;
            noteFirst(First::Path);
            operand();
        } else if (c == '(' || c == '[') {
            // A parenthesised expression or a filter: its type is not worth working out.
            noteFirst(First::Other);
            open(c);
            ++at_;
            operator_();
        } else if (c == ')' || c == ']') {
            (c == ')' ? parens_ : brackets_) -= 1;
            ++at_;
            operand();
        } else if (c == '*') {
            ++at_;
            if (operandExpected_) {
                noteFirst(First::Path);
                operand();
            } else {
                markArithmetic(surface);
                operator_();
            }
        } else if (IsNameStartByte(static_cast<unsigned char>(c))) {
            name(surface);
        } else {
            symbol(c, surface);
        }
    }

    void name(bool surface) {
        const std::size_t start = at_;
        while (at_ < text_.size() && (IsNameByte(static_cast<unsigned char>(text_[at_])) || text_[at_] == ':') &&
               text_.substr(at_, 2) != "::")
            ++at_;
        const std::string_view word = text_.substr(start, at_ - start);
        if (!operandExpected_) {
            if (surface && (word == "and" || word == "or"))
                logic_ = true;
            if (word == "div" || word == "mod")
                markArithmetic(surface);
            operator_();
            return;
        }
        std::size_t next = at_;
        while (next < text_.size() && IsXmlBlank(text_[next]))
            ++next;
        if (next < text_.size() && text_[next] == '(') {
            if (Contains(kNodeTypes, word)) {
                noteFirst(First::Path);
            } else {
                if (first_ == First::None)
                    firstCall_ = word;
                noteFirst(First::Call);
                if (word == "document-uri" || (brackets_ == 0 && (word == "position" || word == "last")))
                    ok_ = false;
            }
            at_ = next + 1;
            ++parens_;
            operator_();
            return;
        }
        noteFirst(First::Path);
        if (text_.substr(next, 2) == "::")
            at_ = next + 2; // an axis; its node test follows
        else
            operand();
    }

    void symbol(char c, bool surface) {
        const bool twoChars = at_ + 1 < text_.size() && (text_[at_ + 1] == '/' || text_[at_ + 1] == '=');
        switch (c) {
        case '=':
        case '!':
        case '<':
        case '>':
            if (surface)
                logic_ = true;
            break;
        case '+':
        case '-':
            markArithmetic(surface);
            break;
        case '/':
        case '@':
            noteFirst(First::Path);
            break;
        case '|':
        case ',':
            break;
        default:
            ok_ = false; // a variable, or anything not foreseen
        }
        at_ += (c == '/' || c == '!' || c == '<' || c == '>') && twoChars ? 2 : 1;
        operator_();
    }

    enum class First { None, Path, Number, Call, Other };
    void noteFirst(First kind) {
        if (first_ == First::None)
            first_ = kind;
    }
    void markArithmetic(bool surface) {
        if (surface)
            arithmetic_ = true;
    }
    void open(char c) { (c == '(' ? parens_ : brackets_) += 1; }
    void operand() { operandExpected_ = false; }
    void operator_() { operandExpected_ = true; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view text_;
    std::size_t at_ = 0;
    bool ok_ = true;
    bool operandExpected_ = true;
    int parens_ = 0;
    int brackets_ = 0;
    bool logic_ = false;      // a comparison, "and" or "or" on the surface: a boolean
    bool arithmetic_ = false; // an arithmetic operator on the surface: a number
    First first_ = First::None;
    std::string_view firstCall_;
    int surfaceTokens_ = 0;
};

} // namespace

std::optional<StreamableRows> SplitStreamableRows(std::string_view expression) {
    StreamableRows rows;
    const std::size_t first = expression.find_first_of("[\"'");
    if (first != kNone && expression[first] != '[')
        return std::nullopt;
    rows.path = std::string(expression.substr(0, first));
    for (std::size_t at = first; at != kNone && at < expression.size();) {
        if (expression[at] != '[')
            return std::nullopt; // a step after a predicate
        const std::size_t close = GroupEnd(expression, at);
        if (close == kNone)
            return std::nullopt;
        std::string predicate(expression.substr(at + 1, close - at - 1));
        if (!PredicateScan(predicate).judgedOnTheRowAlone())
            return std::nullopt;
        rows.predicates.push_back(std::move(predicate));
        at = close + 1;
    }
    return rows;
}

} // namespace quintarel
