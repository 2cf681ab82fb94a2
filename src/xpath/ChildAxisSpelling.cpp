#include "xpath/ChildAxisSpelling.h"

#include "xpath/XPathTokens.h"

namespace quintarel::xml {
namespace {

constexpr std::string_view kChildAxis = "child::";

} // namespace

ChildAxisSpelling::ChildAxisSpelling(std::string_view typed) {
    const auto tokens = TokenizeXPath(typed);
    // After "//" the library takes any name. Outside literals a byte above ASCII can only begin a
    // name (or be a fault the parser reports at the same place either way).
    for (std::size_t at = 1; at < tokens.size(); ++at)
        if (tokens[at - 1].kind == XPathTokenKind::Slash && static_cast<unsigned char>(tokens[at].text[0]) >= 0x80)
            insertedAt_.push_back(tokens[at].offset);
    text_.reserve(typed.size() + insertedAt_.size() * kChildAxis.size());
    std::size_t copied = 0;
    for (std::size_t inserted : insertedAt_) {
        text_.append(typed.substr(copied, inserted - copied));
        text_ += kChildAxis;
        copied = inserted;
    }
    text_.append(typed.substr(copied));
}

std::size_t ChildAxisSpelling::typedOffset(std::size_t offset) const {
    std::size_t shift = 0;
    for (std::size_t inserted : insertedAt_) {
        const std::size_t start = inserted + shift;
        if (offset < start)
            break;
        if (offset < start + kChildAxis.size())
            return inserted;
        shift += kChildAxis.size();
    }
    return offset - shift;
}

} // namespace quintarel::xml
