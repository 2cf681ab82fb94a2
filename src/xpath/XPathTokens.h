#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace quintarel {

enum class XPathTokenKind {
    Literal,      // '...' or "...", quotes included; an unclosed one runs to the end
    Number,       // 12, 1.5, .5 (no exponent: "1.5e3" is 1.5 followed by a name)
    Variable,     // $name
    NameTest,     // name, prefix:name, prefix:*, *
    NodeType,     // comment, text, processing-instruction or node before '('
    FunctionName, // any other name before '('
    AxisName,     // a name before '::'
    Operator,     // and or div mod, * as multiplication, | + - = != < <= > >=
    Slash,
    DoubleSlash,
    Dot,
    DotDot,
    At,
    DoubleColon,
    OpenParen,
    CloseParen,
    OpenBracket,
    CloseBracket,
    Comma,
    Unknown, // a byte no token starts with
};

struct XPathToken {
    XPathTokenKind kind = XPathTokenKind::Unknown;
    std::string_view text; // a view into the tokenized expression
    std::size_t offset = 0;

    std::size_t end() const { return offset + text.size(); }
    // A name's prefix ("" when none) and local part ("*" for any name).
    std::string_view prefix() const;
    std::string_view local() const;
    // A literal's text without its quotes.
    std::string_view literalValue() const;

    bool operator==(const XPathToken&) const = default;
};

// Splits an expression by XPath 1.0's lexical rules; blanks separate tokens and are dropped. After a
// token that is none of '@', '::', '(', '[', ',' or an operator (Operator, '/', '//'), '*' and a name
// are operators; elsewhere a name before '(' is a function or node type, before '::' an axis.
std::vector<XPathToken> TokenizeXPath(std::string_view expression);

// Whether an operand (rather than an operator) may follow the token; at the start one must.
bool OperandMayFollow(XPathTokenKind previous);

// Functions that read of a node set no more than its first node's name, its size or whether it is empty.
inline constexpr std::array<std::string_view, 6> kTagReaders{"name",  "local-name", "namespace-uri",
                                                             "count", "boolean",    "not"};

// Whether `word` is one of `words`: for telling which names a token holds.
bool IsAnyOf(std::string_view word, std::span<const std::string_view> words);

// The index of the token closing the parenthesis or bracket at `open`; tokens.size() when none does.
std::size_t ClosingToken(std::span<const XPathToken> tokens, std::size_t open);

} // namespace quintarel
