/*
 * Orders two texts without regard to ASCII case, by the first differing byte and then by length.
 */
#include "results/TextOrder.h"

#include "common/Text.h"

#include <algorithm>

namespace quintarel {
int CompareText(std::string_view left, std::string_view right) {
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
        const auto a = static_cast<unsigned char>(FoldAscii(left[i]));
        const auto b = static_cast<unsigned char>(FoldAscii(right[i]));
        if (a != b)
            return a < b ? -1 : 1;
    }
    return left.size() < right.size() ? -1 : (left.size() > right.size() ? 1 : 0);
}

} // namespace quintarel
