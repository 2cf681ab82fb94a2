/*
 * Turns an expression into a list of steps, or into nothing as soon as one token does not fit, so
 * no partial list is handed out. One index runs over the tokens: ReadStep moves it past a step,
 * ParseSimplePath past the slash between two steps.
 */
#include "xpath/SimplePath.h"

#include "xpath/XPathTokens.h"

namespace quintarel {
namespace {

using Kind = XPathTokenKind;

// An unprefixed name, not '*'.
bool IsPlainName(const XPathToken& token) {
    return token.kind == Kind::NameTest && token.text != "*" && token.prefix().empty();
}

// A positive number of at most nine digits without a leading zero; 0 otherwise.
std::size_t Position(const XPathToken& token) {
    const std::string_view digits = token.text;
    // Nine digits at most keep the sum below within 32 bits. Since 0 means failure, `[0]` is
    // refused along with `[01]`.
    if (token.kind != Kind::Number || digits.size() > 9 || digits[0] == '0')
        return 0;
    std::size_t position = 0;
    for (char c : digits) {
        // Turns away a fraction such as `1.5`.
        if (c < '0' || c > '9')
            return 0;
        position = position * 10 + static_cast<std::size_t>(c - '0');
    }
    return position;
}

// Reads one step from tokens[at], moving `at` past it.
std::optional<SimpleStep> ReadStep(const std::vector<XPathToken>& tokens, std::size_t& at) {
    // Checks the bound itself, so callers may look ahead of `at` freely.
    auto kindAt = [&](std::size_t index, Kind kind) { return index < tokens.size() && tokens[index].kind == kind; };
    if (kindAt(at, Kind::Dot)) {
        ++at;
        return SimpleStep{};
    }
    if (kindAt(at, Kind::At)) {
        if (at + 1 >= tokens.size() || !IsPlainName(tokens[at + 1]))
            return std::nullopt;
        at += 2;
        return SimpleStep{SimpleStep::Kind::Attribute, std::string(tokens[at - 1].text), 0};
    }
    if (at >= tokens.size() || !IsPlainName(tokens[at]))
        return std::nullopt;
    SimpleStep step{SimpleStep::Kind::Child, std::string(tokens[at].text), 0};
    ++at;
    if (kindAt(at, Kind::OpenBracket)) {
        // The bracket at `at + 2` is tested first, which proves that `at + 1` exists. `Tag[2]` is
        // four tokens; a second predicate is left over and fails the caller's slash test.
        if (!kindAt(at + 2, Kind::CloseBracket) || (step.position = Position(tokens[at + 1])) == 0)
            return std::nullopt;
        at += 3;
    }
    return step;
}

} // namespace

std::optional<std::vector<SimpleStep>> ParseSimplePath(std::string_view expression) {
    const auto tokens = TokenizeXPath(expression);
    for (std::size_t at = 1; at < tokens.size(); ++at)
        if (tokens[at].offset != tokens[at - 1].end())
            return std::nullopt; // blanks
    // The empty test must come first, as front() and back() need a token.
    if (tokens.empty() || tokens.front().offset != 0 || tokens.back().end() != expression.size())
        return std::nullopt;
    std::vector<SimpleStep> steps;
    std::size_t at = 0;
    // After a trailing slash, as in `Tags/`, ReadStep finds no token and the whole path is
    // refused.
    while (true) {
        auto step = ReadStep(tokens, at);
        if (!step)
            return std::nullopt;
        // An attribute has no children, so only the last step may be one.
        if (!steps.empty() && steps.back().kind == SimpleStep::Kind::Attribute)
            return std::nullopt;
        steps.push_back(std::move(*step));
        if (at == tokens.size())
            return steps;
        if (tokens[at].kind != Kind::Slash)
            return std::nullopt;
        ++at;
    }
}

} // namespace quintarel
