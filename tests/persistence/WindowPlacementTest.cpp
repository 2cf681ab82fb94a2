#include "persistence/WindowPlacement.h"

#include <gtest/gtest.h>

#include <climits>

namespace quintarel {
namespace {

constexpr FrameMargins kFrame{1, 24, 1, 1}; // a title bar and thin borders, as window managers draw
const std::vector<Bounds> kScreen{{0, 0, 1920, 1080}};

// The outer bounds a window placed so gets once the window manager has put its frame around it.
Bounds Framed(const WindowPlacement& placement, FrameMargins frame) {
    return {placement.outer.left, placement.outer.top, placement.clientWidth + frame.left + frame.right,
            placement.clientHeight + frame.top + frame.bottom};
}

TEST(WindowPlacementTest, OuterBoundsComeBackExactlyRestartAfterRestart) {
    for (const FrameMargins frame : {kFrame, FrameMargins{}, FrameMargins{4, 30, 4, 4}}) {
        Bounds saved{100, 50, 800, 600};
        for (int restart = 0; restart < 5; ++restart) {
            const WindowPlacement placement =
                PlaceWindow({saved.width, saved.height, saved.left, saved.top}, frame, kScreen, 800, 500);
            EXPECT_EQ(placement.outer, (Bounds{100, 50, 800, 600}));
            saved = Framed(placement, frame); // what the next close writes
        }
        EXPECT_EQ(saved, (Bounds{100, 50, 800, 600}));
    }
    const WindowPlacement placement = PlaceWindow({800, 600, 100, 50}, kFrame, kScreen, 800, 500);
    EXPECT_EQ(placement.clientWidth, 798);
    EXPECT_EQ(placement.clientHeight, 575);
}

TEST(WindowPlacementTest, StoredNumbersAreBroughtOntoAScreen) {
    const std::vector<Bounds> twoScreens{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const std::vector<Bounds> underAPanel{{0, 32, 1366, 736}};
    struct Case {
        StoredBounds stored;
        std::vector<Bounds> areas;
        Bounds outer;
    } cases[] = {
        {{800, 600, 100000, 50}, kScreen, {1120, 50, 800, 600}},                   // off to the right
        {{800, 600, -100000, -100000}, kScreen, {0, 0, 800, 600}},                 // off to the top left
        {{INT_MAX, INT_MAX, 10, 10}, kScreen, {0, 0, 1920, 1080}},                 // larger than the screen
        {{INT_MIN, INT_MIN, INT_MIN, INT_MAX}, kScreen, {0, 580, 800, 500}},       // below the minimum size
        {{1000, 700, std::nullopt, std::nullopt}, kScreen, {460, 190, 1000, 700}}, // no place: centred
        {{1000, 700, 2000, 100}, twoScreens, {2000, 100, 1000, 700}},              // on the second screen
        {{1000, 700, 2900, 100}, twoScreens, {2200, 100, 1000, 700}},              // partly off the second
        {{1000, 700, 1500, 600}, twoScreens, {1920, 324, 1000, 700}},              // more on the second
        {{1000, 700, 5000, 5000}, twoScreens, {920, 380, 1000, 700}},              // on none: the first
        {{800, 600, 10, 0}, underAPanel, {10, 32, 800, 600}},                      // below the panel
        {{800, 600, 10, 10}, {{0, 0, 640, 480}}, {0, 0, 800, 500}},                // screen below the minimum
        {{800, 600, 10, 10}, {}, {10, 10, 800, 600}},                              // no screen known
    };
    for (const Case& c : cases) {
        const WindowPlacement placement = PlaceWindow(c.stored, kFrame, c.areas, 800, 500);
        EXPECT_EQ(placement.outer, c.outer) << c.stored.width << "x" << c.stored.height;
        EXPECT_EQ(Framed(placement, kFrame), placement.outer);
    }
    EXPECT_EQ(ClampToScreenRange(INT_MIN), -32768);
    EXPECT_EQ(ClampToScreenRange(INT_MAX), 32767);
    EXPECT_EQ(ClampToScreenRange(282), 282);
}

} // namespace
} // namespace quintarel
