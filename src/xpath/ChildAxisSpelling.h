#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel::xml {

// The XML library's XPath parser only takes an ASCII letter, '_', '.', '@' or '*' as the start of a
// step right after a path's leading '/', so "(/Каталог)" and "/Каталог[1]" are rejected. Written
// "/child::Каталог" the step means the same and parses: every step after a single '/' that begins
// with a character above ASCII is spelled out that way (outside string literals) before the
// library compiles the expression.
class ChildAxisSpelling {
public:
    explicit ChildAxisSpelling(std::string_view typed);

    // The expression to hand to the library.
    const std::string& text() const { return text_; }
    // An offset in text() as the offset in the typed expression; inside an inserted axis, the
    // offset of the name it was put before.
    std::size_t typedOffset(std::size_t offset) const;

private:
    std::string text_;
    std::vector<std::size_t> insertedAt_; // offsets in the typed expression, ascending
};

} // namespace quintarel::xml
