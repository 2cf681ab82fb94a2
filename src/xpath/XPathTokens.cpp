/*
 * Cuts an XPath expression into tokens, each with its kind, its text and its byte offset. The text
 * is a view into the expression, which must therefore outlive the tokens. One forward pass decides
 * each token from the next few characters and from whether the previous token lets an operand
 * follow, because XPath uses "*" and words such as "div" both as names and as operators. Nothing
 * is rejected here: a character that fits nowhere becomes an Unknown token for the caller to
 * judge. The free functions then take tokens apart or find matching brackets.
 */
#include "xpath/XPathTokens.h"

#include "common/Text.h"

#include <algorithm>
#include <array>

namespace quintarel {
namespace {

using Kind = XPathTokenKind;

constexpr std::array<std::string_view, 4> kNodeTypes{"comment", "text", "processing-instruction", "node"};
constexpr std::array<std::string_view, 4> kOperatorNames{"and", "or", "div", "mod"};
constexpr std::string_view kSingles = "@()[],";
// Parallel to kSingles: the position of a character there selects its kind here, so both must
// change together.
constexpr std::array kSingleKinds{Kind::At,          Kind::OpenParen,    Kind::CloseParen,
                                  Kind::OpenBracket, Kind::CloseBracket, Kind::Comma};
// Longest first, so that "!=" is not read as '!' and '='.
constexpr std::array<std::string_view, 10> kSymbolOperators{"!=", "<=", ">=", "|", "+", "-", "=", "<", ">", "*"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : text_(text) {}

    std::vector<XPathToken> run() {
        while (true) {
            while (at_ < text_.size() && IsXmlBlank(text_[at_]))
                ++at_;
            if (at_ >= text_.size())
                return std::move(tokens_);
            // Has to consume at least one byte each time, or the loop would not end.
            next();
        }
    }

private:
    void next() {
        const char c = text_[at_];
        // In "* * *" the first and third stars are name tests and the second is an operator:
        // nothing precedes the first, an operand precedes the second, and an operator precedes the
        // third.
        const bool operand = tokens_.empty() || OperandMayFollow(tokens_.back().kind);
        if (c == '"' || c == '\'') {
            const std::size_t close = text_.find(c, at_ + 1);
            // A literal without its closing quote takes the rest of the text.
            take(Kind::Literal, close == std::string_view::npos ? text_.size() - at_ : close + 1 - at_);
        } else if (IsDigit(c) || (c == '.' && IsDigit(peek(1)))) {
            // Tested before the single dot, so ".5" is one number while "." and ".." are steps.
            take(Kind::Number, number());
        } else if (c == '.') {
            take(peek(1) == '.' ? Kind::DotDot : Kind::Dot, peek(1) == '.' ? 2 : 1);
        } else if (c == '/') {
            take(peek(1) == '/' ? Kind::DoubleSlash : Kind::Slash, peek(1) == '/' ? 2 : 1);
        } else if (c == ':' && peek(1) == ':') {
            take(Kind::DoubleColon, 2);
        } else if (c == '$' && IsNameStartByte(static_cast<unsigned char>(peek(1)))) {
            // Without a name after it, "$" falls through to Unknown.
            take(Kind::Variable, 1 + qualifiedName(at_ + 1));
        } else if (c == '*' && operand) {
            take(Kind::NameTest, 1);
        } else if (IsNameStartByte(static_cast<unsigned char>(c))) {
            name(operand);
        } else if (const std::size_t single = kSingles.find(c); single != std::string_view::npos) {
            take(kSingleKinds[single], 1);
        } else {
            const auto symbol = std::find_if(kSymbolOperators.begin(), kSymbolOperators.end(),
                                             [&](std::string_view op) { return text_.substr(at_).starts_with(op); });
            if (symbol != kSymbolOperators.end())
                take(Kind::Operator, symbol->size());
            else
                take(Kind::Unknown, 1);
        }
    }

    void name(bool operand) {
        // Operator names have no prefix, so where an operator is due the word ends at a colon.
        const std::size_t length = operand ? qualifiedName(at_) : ncName(at_);
        const std::string_view word = text_.substr(at_, length);
        if (!operand) {
            // Only an operator may stand here; any other name is a fault the parser reports.
            const bool known = IsAnyOf(word, kOperatorNames);
            take(known ? Kind::Operator : Kind::NameTest, length);
            return;
        }
        // XPath allows blanks before the parenthesis or the "::", so "text ()" is still a node
        // type. The blanks are only looked past, not taken into the token.
        std::size_t after = at_ + length;
        while (after < text_.size() && IsXmlBlank(text_[after]))
            ++after;
        const std::string_view rest = text_.substr(after);
        Kind kind = Kind::NameTest;
        // "p:*" can only be a name test, so a parenthesis after it does not make it a function
        // name.
        if (rest.starts_with('(') && !word.ends_with('*'))
            kind = IsAnyOf(word, kNodeTypes) ? Kind::NodeType : Kind::FunctionName;
        else if (rest.starts_with("::") && word.find(':') == std::string_view::npos)
            kind = Kind::AxisName;
        take(kind, length);
    }

    // Digits ('.' digits?)? | '.' digits
    std::size_t number() const {
        std::size_t end = at_;
        while (end < text_.size() && IsDigit(text_[end]))
            ++end;
        // The digits after the point are optional: "5." is one number. A second point ends it, so
        // "1.5.2" gives "1.5" and ".2".
        if (end < text_.size() && text_[end] == '.')
            for (++end; end < text_.size() && IsDigit(text_[end]);)
                ++end;
        return end - at_;
    }

    std::size_t ncName(std::size_t from) const {
        std::size_t end = from;
        while (end < text_.size() && IsNameByte(static_cast<unsigned char>(text_[end])))
            ++end;
        return end - from;
    }

    // NCName (':' (NCName | '*'))?
    std::size_t qualifiedName(std::size_t from) const {
        std::size_t end = from + ncName(from);
        // In "p:*" the name "p" ends at the colon and the star adds two bytes, three in all. A
        // colon that ends the text is not taken in.
        if (end + 1 < text_.size() && text_[end] == ':') {
            const char next = text_[end + 1];
            if (next == '*')
                end += 2;
            else if (IsNameStartByte(static_cast<unsigned char>(next)))
                end += 1 + ncName(end + 1);
        }
        return end - from;
    }

    char peek(std::size_t ahead) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }

    void take(Kind kind, std::size_t length) {
        // The offset is stored before `at_` moves, so it marks the token's first byte.
        tokens_.push_back({kind, text_.substr(at_, length), at_});
        at_ += length;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::vector<XPathToken> tokens_;
};

} // namespace

// Splits at the first colon whatever the token's kind: "p:a" gives "p", and a name without a colon
// gives an empty prefix.
std::string_view XPathToken::prefix() const {
    const std::size_t colon = text.find(':');
    return colon == std::string_view::npos ? std::string_view() : text.substr(0, colon);
}

std::string_view XPathToken::local() const {
    const std::size_t colon = text.find(':');
    return colon == std::string_view::npos ? text : text.substr(colon + 1);
}

// For Literal tokens, whose text holds at least the opening quote. The last character is dropped
// only if it is that same quote, so an unclosed literal keeps all its content.
std::string_view XPathToken::literalValue() const {
    std::string_view value = text.substr(1);
    if (!value.empty() && value.back() == text.front())
        value.remove_suffix(1);
    return value;
}

std::vector<XPathToken> TokenizeXPath(std::string_view expression) {
    return Tokenizer(expression).run();
}

bool OperandMayFollow(XPathTokenKind previous) {
    switch (previous) {
    case Kind::At:
    case Kind::DoubleColon:
    case Kind::OpenParen:
    case Kind::OpenBracket:
    case Kind::Comma:
    case Kind::Operator:
    case Kind::Slash:
    case Kind::DoubleSlash:
    // After an unknown character the next token is read as if an expression could start there.
    case Kind::Unknown:
        return true;
    default:
        return false;
    }
}

bool IsAnyOf(std::string_view word, std::span<const std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Counts both kinds of bracket together, starting from the opening one at `open`. In the tokens of
// "f(a[1])", starting at index 1 gives 6 and starting at index 3 gives 5.
std::size_t ClosingToken(std::span<const XPathToken> tokens, std::size_t open) {
    int depth = 0;
    for (std::size_t at = open; at < tokens.size(); ++at) {
        const Kind kind = tokens[at].kind;
        if (kind == Kind::OpenParen || kind == Kind::OpenBracket)
            ++depth;
        else if ((kind == Kind::CloseParen || kind == Kind::CloseBracket) && --depth == 0)
            return at;
    }
    // One past the last token means that the bracket is never closed; callers must test for it
    // before indexing.
    return tokens.size();
}

} // namespace quintarel
