/*
 * Recognises predicates that select rows purely by position and answers which positions they keep.
 * `ParseRowPosition` reduces the text to a kind and a bound, which `keeps` tests for one row and
 * `keepsNoneAfter` uses to tell when later rows no longer matter. Positions count from 1, so a
 * bound of 0 keeps no row.
 */
#include "query/RowPosition.h"

#include "xpath/XPathTokens.h"

#include <limits>
#include <span>

namespace quintarel {
namespace {

using Kind = XPathTokenKind;
constexpr std::uint64_t kUnreachable = std::numeric_limits<std::uint64_t>::max();

// A whole number written in digits; one too big to count to stands for a place no row reaches.
std::optional<std::uint64_t> WholeNumber(const XPathToken& token) {
    if (token.kind != Kind::Number)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : token.text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the value sticks at the maximum instead of wrapping round
        // to a small position that a row could have.
        value = value > (kUnreachable - digit) / 10 ? kUnreachable : value * 10 + digit;
    }
    return value;
}

// Whether the tokens are exactly `name()`.
bool IsCall(std::span<const XPathToken> tokens, std::string_view name) {
    return tokens.size() == 3 && tokens[0].kind == Kind::FunctionName && tokens[0].text == name &&
           tokens[1].kind == Kind::OpenParen && tokens[2].kind == Kind::CloseParen;
}

} // namespace

// Last gives false here, since a position alone does not show that no row follows.
bool RowPosition::keeps(std::uint64_t position) const {
    return kind == Kind::At ? position == bound : kind == Kind::Before && position < bound;
}

// For [3], and for [position() <= 3] held as Before 4, this turns true at position 3. For Last it
// stays false, as a later row may be the last.
bool RowPosition::keepsNoneAfter(std::uint64_t position) const {
    return kind == Kind::At ? position >= bound : kind == Kind::Before && position + 1 >= bound;
}

std::optional<RowPosition> ParseRowPosition(std::string_view predicate) {
    const auto tokens = TokenizeXPath(predicate);
    const std::span<const XPathToken> all(tokens);
    if (tokens.size() == 1)
        if (auto n = WholeNumber(tokens[0]))
            return RowPosition{RowPosition::Kind::At, *n};
    if (IsCall(all, "last"))
        return RowPosition{RowPosition::Kind::Last, 0};
    // The size test comes first because the calls after it take three tokens and read the fourth
    // and fifth.
    if (tokens.size() < 5 || !IsCall(all.first(3), "position") || tokens[3].kind != Kind::Operator)
        return std::nullopt;
    const std::string_view comparison = tokens[3].text;
    if (comparison == "=" && IsCall(all.subspan(4), "last"))
        return RowPosition{RowPosition::Kind::Last, 0};
    const auto n = tokens.size() == 5 ? WholeNumber(tokens[4]) : std::nullopt;
    if (!n)
        return std::nullopt;
    if (comparison == "=")
        return RowPosition{RowPosition::Kind::At, *n};
    if (comparison == "<")
        return RowPosition{RowPosition::Kind::Before, *n};
    // "<= 3" becomes Before 4. The largest value is kept as it is, since adding 1 would wrap to 0
    // and keep no row.
    if (comparison == "<=")
        return RowPosition{RowPosition::Kind::Before, *n == kUnreachable ? *n : *n + 1};
    return std::nullopt;
}

} // namespace quintarel
