#include "xpath/ChildAxisSpelling.h"

#include "common/Text.h"

namespace quintarel::xml {
namespace {

constexpr std::string_view kChildAxis = "child::";

} // namespace

ChildAxisSpelling::ChildAxisSpelling(std::string_view typed) {
    text_.reserve(typed.size());
    std::size_t at = 0;
    while (at < typed.size()) {
        const char c = typed[at];
        if (c == '"' || c == '\'') {
            const std::size_t close = typed.find(c, at + 1);
            const std::size_t end = close == std::string_view::npos ? typed.size() : close + 1;
            text_.append(typed.substr(at, end - at));
            at = end;
            continue;
        }
        text_ += c;
        ++at;
        if (c != '/')
            continue;
        if (at < typed.size() && typed[at] == '/') {
            text_ += '/'; // after "//" the library takes any name
            ++at;
            continue;
        }
        while (at < typed.size() && IsXmlBlank(typed[at]))
            text_ += typed[at++];
        // Outside literals a byte above ASCII can only begin a name (or be a fault the parser
        // reports at the same place either way).
        if (at < typed.size() && static_cast<unsigned char>(typed[at]) >= 0x80) {
            insertedAt_.push_back(at);
            text_ += kChildAxis;
        }
    }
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
