#include "xpath/XPathCheck.h"

#include "common/Text.h"
#include "xpath/FunctionSignatures.h"
#include "xpath/Regex.h"

#include <algorithm>
#include <array>

namespace quintarel {
namespace {

constexpr std::array<std::string_view, 4> kNodeTypes{"comment", "text", "processing-instruction", "node"};

// What can lead an expression out of its context node's subtree.
constexpr std::array<std::string_view, 8> kOutwardAxes{
    "parent",    "ancestor",          "ancestor-or-self", "preceding", "preceding-sibling",
    "following", "following-sibling", "namespace"};
constexpr std::array<std::string_view, 2> kOutwardFunctions{"id", "lang"};

template <std::size_t N> bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The library's own wording for these faults.
constexpr std::string_view kUnknownFunction = "Unregistered function";
constexpr std::string_view kWrongArguments = "Invalid number of arguments";
constexpr std::string_view kUndefinedVariable = "Undefined variable";
constexpr std::string_view kInvalidExpression = "Invalid expression";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A string literal that makes up a whole argument of a call: where its text starts, and the text.
struct Literal {
    std::size_t offset = 0;
    std::string_view text;
};

// An open parenthesis or bracket while scanning.
struct Group {
    char close = ')';
    bool call = false;
    std::string_view prefix;
    const FunctionSignature* function = nullptr;
    std::size_t nameOffset = 0;
    int commas = 0;
    bool hasContent = false;
    std::size_t argumentTokens = 0; // in the argument being read
    std::optional<Literal> argumentLiteral;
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
constexpr std::array<RegexArguments, 5> kRegexArguments{{
    {"", "matches", RegexFlavour::XPath, 1, 2, -1},
    {"", "replace", RegexFlavour::XPath, 1, 3, 2},
    {"regexp", "test", RegexFlavour::Exslt, 1, 2, -1},
    {"regexp", "match", RegexFlavour::Exslt, 1, 2, -1},
    {"regexp", "replace", RegexFlavour::Exslt, 1, 2, 3},
}};

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    Expected<XPathFacts, XPathError> run() {
        while (!error_) {
            skipBlanks();
            if (at_ >= text_.size())
                break;
            step();
        }
        if (!error_ && !groups_.empty())
            fail(kInvalidExpression, text_.size());
        if (error_)
            return std::move(*error_);
        return std::move(result_);
    }

private:
    void step() {
        const std::size_t start = at_;
        const char c = text_[at_];
        if (c != ')' && c != ']' && !groups_.empty()) {
            groups_.back().hasContent = true;
            if (c != ',')
                ++groups_.back().argumentTokens;
        }
        if (c == '"' || c == '\'') {
            std::size_t end = text_.find(c, at_ + 1);
            at_ = end == std::string_view::npos ? text_.size() : end + 1;
            if (!groups_.empty() && groups_.back().argumentTokens == 1)
                groups_.back().argumentLiteral = Literal{start + 1, text_.substr(start + 1, at_ - start - 2)};
            afterOperand();
        } else if (IsDigit(c) || (c == '.' && at_ + 1 < text_.size() && IsDigit(text_[at_ + 1]))) {
            while (at_ < text_.size() && (IsDigit(text_[at_]) || text_[at_] == '.'))
                ++at_;
            afterOperand();
        } else if (c == '.') {
            const bool parent = at_ + 1 < text_.size() && text_[at_ + 1] == '.';
            if (parent)
                result_.staysInside = false;
            at_ += parent ? 2 : 1;
            afterOperand();
        } else if (c == '$') {
            fail(kUndefinedVariable, start);
        } else if (c == '(' || c == '[') {
            ++at_;
            Group group;
            group.close = c == '(' ? ')' : ']';
            groups_.push_back(std::move(group));
            afterOperator();
        } else if (c == ')' || c == ']') {
            ++at_;
            closeGroup(c);
            afterOperand();
        } else if (c == ',') {
            ++at_;
            if (!groups_.empty()) {
                ++groups_.back().commas;
                endArgument(groups_.back());
            }
            afterOperator();
        } else if (c == ':' && at_ + 1 < text_.size() && text_[at_ + 1] == ':') {
            at_ += 2;
            afterOperator();
        } else if (c == '*') {
            ++at_;
            if (operandExpected_)
                afterOperand(); // a name test
            else
                afterOperator(); // multiplication
        } else if (IsNameStartByte(static_cast<unsigned char>(c))) {
            name();
        } else {
            // '/', '//', '|', '+', '-', '=', '!=', '<', '<=', '>', '>=', '@'
            if (c == '/' && operandExpected_)
                result_.staysInside = false; // an absolute path starts here
            ++at_;
            if ((c == '/' || c == '!' || c == '<' || c == '>') && at_ < text_.size() &&
                (text_[at_] == '/' || text_[at_] == '='))
                ++at_;
            afterOperator();
        }
    }

    void name() {
        const std::size_t start = at_;
        std::string_view local = readNcName();
        if (!operandExpected_) { // and, or, mod, div
            afterOperator();
            return;
        }
        std::string_view prefix;
        if (at_ + 1 < text_.size() && text_[at_] == ':' && text_[at_ + 1] != ':') {
            prefix = local;
            ++at_;
            if (text_[at_] == '*')
                ++at_;
            else
                local = readNcName();
        }
        std::size_t next = at_;
        while (next < text_.size() && IsXmlBlank(text_[next]))
            ++next;
        if (next < text_.size() && text_[next] == '(') {
            at_ = next + 1;
            openCall(prefix, local, start);
        } else if (next + 1 < text_.size() && text_[next] == ':' && text_[next + 1] == ':') {
            if (Contains(kOutwardAxes, local))
                result_.staysInside = false;
            afterOperand(); // an axis name; '::' follows
        } else {
            if (!prefix.empty() && prefix != "xml")
                result_.prefixes.push_back({std::string(prefix), start});
            afterOperand();
        }
    }

    void openCall(std::string_view prefix, std::string_view local, std::size_t start) {
        Group group;
        if (prefix.empty() && std::find(kNodeTypes.begin(), kNodeTypes.end(), local) != kNodeTypes.end()) {
            groups_.push_back(group);
            afterOperator();
            return;
        }
        group.call = true;
        group.prefix = prefix;
        group.nameOffset = start;
        if (prefix.empty() && Contains(kOutwardFunctions, local))
            result_.staysInside = false;
        if (!prefix.empty())
            result_.callsPrefixedFunctions = true;
        group.function = FindFunction(prefix, local);
        if (group.function == nullptr) {
            fail(kUnknownFunction, start);
            return;
        }
        groups_.push_back(group);
        afterOperator();
    }

    void closeGroup(char close) {
        if (groups_.empty() || groups_.back().close != close)
            return; // the library judged the nesting; nothing more to learn here
        Group group = groups_.back();
        groups_.pop_back();
        if (!group.call)
            return;
        const int arguments = group.hasContent ? group.commas + 1 : 0;
        const FunctionSignature& function = *group.function;
        if (arguments < function.minimum || (function.maximum >= 0 && arguments > function.maximum)) {
            fail(kWrongArguments, group.nameOffset);
            return;
        }
        endArgument(group);
        checkRegexArguments(group);
    }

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
            return at < group.literals.size() ? group.literals[at] : Literal{group.nameOffset, {}};
        };
        const auto pattern = literal(found->pattern);
        const auto flags = literal(found->flags);
        if (pattern && flags) {
            auto compiled = Regex::Compile(pattern->text, flags->text, found->flavour);
            if (!compiled) {
                const auto& offset = compiled.error().offset;
                fail(compiled.error().message, offset ? pattern->offset + *offset : flags->offset);
                return;
            }
        }
        if (found->replacement < 0)
            return;
        if (const auto replacement = literal(found->replacement))
            if (auto checked = CheckReplacement(replacement->text); !checked)
                fail(checked.error().message, replacement->offset + checked.error().offset.value_or(0));
    }

    std::string_view readNcName() {
        const std::size_t start = at_;
        while (at_ < text_.size() && IsNameByte(static_cast<unsigned char>(text_[at_])))
            ++at_;
        return text_.substr(start, at_ - start);
    }

    void skipBlanks() {
        while (at_ < text_.size() && IsXmlBlank(text_[at_]))
            ++at_;
    }

    void afterOperand() { operandExpected_ = false; }
    void afterOperator() { operandExpected_ = true; }

    void fail(std::string_view message, std::size_t offset) {
        error_ = XPathError{std::string(message), offset, std::string(text_)};
    }

    std::string_view text_;
    std::size_t at_ = 0;
    // XPath's rule for telling a name test from an operator name: an operand is expected at the
    // start and after '@', '::', '(', '[', ',' and every operator.
    bool operandExpected_ = true;
    std::vector<Group> groups_;
    XPathFacts result_;
    std::optional<XPathError> error_;
};

} // namespace

Expected<XPathFacts, XPathError> CheckXPath(std::string_view expression) {
    return Scanner(expression).run();
}

} // namespace quintarel
