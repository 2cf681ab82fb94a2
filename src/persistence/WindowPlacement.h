#pragma once

#include <optional>
#include <vector>

namespace quintarel {

// A rectangle in screen pixels.
struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Bounds&) const = default;
};

// A window's outer bounds as stored (any numbers at all); no place means centred.
struct StoredBounds {
    int width = 0;
    int height = 0;
    std::optional<int> left;
    std::optional<int> top;
};

// How far the frame the window manager draws reaches beyond a window's client area.
struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool isNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

// Where a window goes: its outer bounds (whose top left is where the frame goes) and the size of
// the client area inside that frame.
struct WindowPlacement {
    Bounds outer;
    int clientWidth = 0;
    int clientHeight = 0;
};

// The placement that gives a window the stored outer bounds exactly, when they lie on one of the
// screens' available areas (the primary one first). Otherwise they are brought onto the area they
// overlap most (the first when they overlap none): no larger than it and inside it, yet never
// smaller than the minimum outer size. A window without a place is centred on the first area.
WindowPlacement PlaceWindow(const StoredBounds& stored, FrameMargins frame, const std::vector<Bounds>& areas,
                            int minimumWidth, int minimumHeight);

// A stored number brought into the range of window coordinates on X11 (16 bits, signed), where
// sums and differences of such numbers cannot overflow.
int ClampToScreenRange(int value);

} // namespace quintarel
