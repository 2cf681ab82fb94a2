#include "xpath/XPathError.h"

#include "common/Utf8.h"

#include <algorithm>

namespace quintarel {
namespace {

// Longer expressions are shown as the part around the fault: a message box or a terminal line
// holding a whole 100 KB expression helps nobody and takes long to lay out.
constexpr std::size_t kShownWhole = 200;
constexpr std::size_t kShownAround = 80;

// The expression, or the bytes around `at` widened to whole characters, with "…" where cut.
std::string Excerpt(const std::string& expression, std::size_t at) {
    if (expression.size() <= kShownWhole)
        return expression;
    at = std::min(at, expression.size());
    std::size_t begin = at > kShownAround ? at - kShownAround : 0;
    std::size_t end = std::min(expression.size(), at + kShownAround);
    while (begin > 0 && !StartsCharacter(expression[begin]))
        --begin;
    while (end < expression.size() && !StartsCharacter(expression[end]))
        ++end;
    return (begin > 0 ? "…" : "") + expression.substr(begin, end - begin) + (end < expression.size() ? "…" : "");
}

} // namespace

std::size_t XPathError::characterPosition() const {
    if (!offset)
        return 0;
    return CharacterCount(std::string_view(expression).substr(0, *offset)) + 1;
}

std::string XPathError::describe() const {
    if (expression.empty() && !offset)
        return message + ".";
    std::string text = message;
    if (offset)
        text += " at character " + std::to_string(characterPosition()) + " of the expression";
    else
        text += " in the expression";
    return text + " \"" + Excerpt(expression, offset.value_or(0)) + "\".";
}

} // namespace quintarel
