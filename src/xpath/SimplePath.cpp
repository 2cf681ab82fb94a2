#include "xpath/SimplePath.h"

#include "common/Text.h"

namespace quintarel {
namespace {

bool IsName(std::string_view text) {
    if (text.empty() || !IsNameStartByte(static_cast<unsigned char>(text[0])))
        return false;
    for (char c : text)
        if (!IsNameByte(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::optional<SimpleStep> ParseStep(std::string_view text) {
    if (text == ".")
        return SimpleStep{};
    if (text.starts_with('@')) {
        if (!IsName(text.substr(1)))
            return std::nullopt;
        return SimpleStep{SimpleStep::Kind::Attribute, std::string(text.substr(1)), 0};
    }
    SimpleStep step{SimpleStep::Kind::Child, {}, 0};
    if (std::size_t open = text.find('['); open != std::string_view::npos) {
        std::string_view digits = text.substr(open + 1);
        if (!digits.ends_with(']'))
            return std::nullopt;
        digits.remove_suffix(1);
        if (digits.empty() || digits.size() > 9 || digits[0] == '0')
            return std::nullopt;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return std::nullopt;
            step.position = step.position * 10 + static_cast<std::size_t>(c - '0');
        }
        text = text.substr(0, open);
    }
    if (!IsName(text))
        return std::nullopt;
    step.name = std::string(text);
    return step;
}

} // namespace

std::optional<std::vector<SimpleStep>> ParseSimplePath(std::string_view expression) {
    std::vector<SimpleStep> steps;
    while (true) {
        std::size_t slash = expression.find('/');
        auto step = ParseStep(expression.substr(0, slash));
        if (!step)
            return std::nullopt;
        // An attribute has no children, so only the last step may be one.
        if (!steps.empty() && steps.back().kind == SimpleStep::Kind::Attribute)
            return std::nullopt;
        steps.push_back(std::move(*step));
        if (slash == std::string_view::npos)
            return steps;
        expression.remove_prefix(slash + 1);
    }
}

} // namespace quintarel
