#include "persistence/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

namespace quintarel {
namespace {

// Every sum of stored numbers is taken in 64 bits, where no int can overflow it.
using Wide = std::int64_t;

Wide Overlap(Wide left, Wide top, Wide width, Wide height, const Bounds& area) {
    const Wide across = std::min(left + width, Wide{area.left} + area.width) - std::max(left, Wide{area.left});
    const Wide down = std::min(top + height, Wide{area.top} + area.height) - std::max(top, Wide{area.top});
    return across > 0 && down > 0 ? across * down : 0;
}

// The stored size, no larger than the area's, no smaller than the minimum.
Wide Fit(int stored, int areaSize, int minimum) {
    return std::max<Wide>(minimum, std::min(stored, areaSize));
}

// The start of a stretch of `size` pixels as near to `wanted` as it can be inside the area's stretch.
Wide Inside(Wide wanted, Wide size, Wide areaStart, Wide areaSize) {
    return std::max(areaStart, std::min(wanted, areaStart + areaSize - size));
}

} // namespace

WindowPlacement PlaceWindow(const StoredBounds& stored, FrameMargins frame, const std::vector<Bounds>& areas,
                            int minimumWidth, int minimumHeight) {
    const std::vector<Bounds> anywhere{{0, 0, 1 << 15, 1 << 15}};
    const std::vector<Bounds>& candidates = areas.empty() ? anywhere : areas;
    const Bounds& first = candidates.front();
    const Wide left =
        stored.left ? *stored.left : first.left + (first.width - Fit(stored.width, first.width, minimumWidth)) / 2;
    const Wide top =
        stored.top ? *stored.top : first.top + (first.height - Fit(stored.height, first.height, minimumHeight)) / 2;

    const Bounds* area = &first;
    Wide most = 0;
    for (const Bounds& candidate : candidates)
        if (const Wide overlap = Overlap(left, top, stored.width, stored.height, candidate); overlap > most) {
            area = &candidate;
            most = overlap;
        }
    const Wide width = Fit(stored.width, area->width, minimumWidth);
    const Wide height = Fit(stored.height, area->height, minimumHeight);

    frame = {std::max(0, frame.left), std::max(0, frame.top), std::max(0, frame.right), std::max(0, frame.bottom)};
    WindowPlacement placement;
    placement.outer = {static_cast<int>(Inside(left, width, area->left, area->width)),
                       static_cast<int>(Inside(top, height, area->top, area->height)), static_cast<int>(width),
                       static_cast<int>(height)};
    placement.clientWidth = static_cast<int>(std::max<Wide>(1, width - frame.left - frame.right));
    placement.clientHeight = static_cast<int>(std::max<Wide>(1, height - frame.top - frame.bottom));
    return placement;
}

int ClampToScreenRange(int value) {
    return std::clamp(value, -32768, 32767);
}

} // namespace quintarel
