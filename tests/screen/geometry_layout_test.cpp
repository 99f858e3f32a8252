/*
 * Checks the selection geometry helpers against hand-computed numbers: the eight resize handles
 * and which one a point grabs, how dragging a handle reshapes and clamps a selection, where the
 * toolbar and the second bar go, and the arrowhead lines.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "screen/logic/geometry.h"
#include "screen/logic/layout.h"

namespace zv::screen {
namespace {

const Rect kScreen{0, 0, 1280, 800};

TEST(HandlesTest, SitOnCornersAndEdgeMiddlesInOrder) {
    const Rect s{100, 50, 200, 100};
    // The expected order is top-left, top-middle, top-right, left-middle, bottom-left,
    // bottom-middle, bottom-right, right-middle.
    const auto points = HandlePoints(s);
    const std::array<Point, 8> expected = {{{100, 50},
                                            {200, 50},
                                            {300, 50},
                                            {100, 100},
                                            {100, 150},
                                            {200, 150},
                                            {300, 150},
                                            {300, 100}}};
    EXPECT_EQ(points, expected);
    for (int i = 0; i < kHandleCount; ++i) {
        EXPECT_EQ(HandleAt(s, points[i]), i);
        // A handle is grabbed up to kHandleGrab away on each axis. One pixel further, or the
        // selection's middle, gives -1.
        EXPECT_EQ(HandleAt(s, Point{points[i].x + kHandleGrab, points[i].y - kHandleGrab}), i);
    }
    EXPECT_EQ(HandleAt(s, Point{150, 75}), -1);
    EXPECT_EQ(HandleAt(s, Point{100 + kHandleGrab + 1, 50}), -1);
}

// Each handle moves only its own edges: handle 0 moved to {90, 80} gives width 300 - 90 = 210 and
// height 200 - 80 = 120. Handle 7 dragged past the left edge gives x 50..100. Handle 6 at {5000,
// -40} is held to x 1280 and, having crossed the top, to y 0..100.
TEST(HandlesTest, DragMovesOnlyTheHandlesEdgesFlipsAndStaysOnScreen) {
    const Rect s{100, 100, 200, 100};  // right 300, bottom 200
    struct Case {
        int handle;
        Point to;
        Rect expected;
    } cases[] = {
        {0, {90, 80}, {90, 80, 210, 120}},
        {1, {999, 150}, {100, 150, 200, 50}},  // top only; x ignored
        {2, {320, 90}, {100, 90, 220, 110}},
        {3, {150, 0}, {150, 100, 150, 100}},
        {4, {80, 260}, {80, 100, 220, 160}},
        {5, {0, 120}, {100, 100, 200, 20}},
        {6, {400, 300}, {100, 100, 300, 200}},
        {7, {50, 150}, {50, 100, 50, 100}},     // crossed the left edge: flipped
        {6, {5000, -40}, {100, 0, 1180, 100}},  // dragged off the screen: held on it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DragHandle(s, c.handle, c.to, kScreen), c.expected) << "handle " << c.handle;
    }
}

TEST(ToolbarPlacementTest, BelowWhenItFitsElseInsideAndNeverLeftOfZero) {
    struct Case {
        Rect selection;
        Point expected;
    } cases[] = {
        {{300, 100, 400, 200}, {700 - 240, 304}},     // below, right edges aligned
        {{300, 100, 400, 668}, {460, 772}},           // 100+668+4+28 = 800 still fits
        {{300, 100, 400, 669}, {460, 769 - 4 - 28}},  // one more pixel: inside
        {{10, 10, 100, 50}, {0, 64}},                 // would start left of 0
    };
    for (const Case& c : cases) {
        // The toolbar goes below at y = bottom + 4 when bottom + 4 + 28 fits in 800, and otherwise
        // at bottom - 4 - 28. Its x is right - 240, raised to 0 when negative. For {10, 10, 100,
        // 50}, x is -130, which becomes 0, and y is 60 + 4 = 64.
        EXPECT_EQ(PlaceToolbar(c.selection, 240, 28, 800), c.expected);
    }
    // The second bar goes 28 + 3 below the point if its 40 rows still end by 800 (729 + 31 + 40 =
    // 800). Otherwise it goes 3 + 40 above the point (730 - 43 = 687).
    EXPECT_EQ(PlaceToolBar2(Point{50, 100}, 28, 40, 800), (Point{50, 131}));
    EXPECT_EQ(PlaceToolBar2(Point{50, 729}, 28, 40, 800), (Point{50, 760}));  // just fits
    EXPECT_EQ(PlaceToolBar2(Point{50, 730}, 28, 40, 800), (Point{50, 687}));  // above
}

TEST(ArrowTest, BarbsFollowTheFormulaAndZeroLengthDrawsNothing) {
    ArrowLines lines;
    // With a rightward shaft of length 100 and a head of 10, the barbs reach 10 back along the
    // shaft and 5 to each side.
    ASSERT_TRUE(ArrowGeometry(0, 0, 100, 0, 10, lines));
    EXPECT_DOUBLE_EQ(lines.tipX, 100);
    EXPECT_DOUBLE_EQ(lines.barb1X, 90);
    EXPECT_DOUBLE_EQ(lines.barb1Y, 5);
    EXPECT_DOUBLE_EQ(lines.barb2X, 90);
    EXPECT_DOUBLE_EQ(lines.barb2Y, -5);
    // Any direction: barbs about 26.6 degrees off the shaft and 1.12 head lengths long.
    ASSERT_TRUE(ArrowGeometry(10, 20, -30, 50, 10, lines));
    for (auto [bx, by] : {std::pair{lines.barb1X, lines.barb1Y}, {lines.barb2X, lines.barb2Y}}) {
        const double length = std::hypot(bx - lines.tipX, by - lines.tipY);
        EXPECT_NEAR(length, 10 * std::sqrt(1.25), 1e-9);
        const double shaft = std::atan2(20 - 50.0, 10 + 30.0);
        const double barb = std::atan2(by - lines.tipY, bx - lines.tipX);
        // std::remainder folds the angle difference into -π..π, so both barbs, one on each side,
        // compare with atan(0.5).
        EXPECT_NEAR(std::abs(std::remainder(barb - shaft, 2 * M_PI)), std::atan(0.5), 1e-9);
    }
    EXPECT_FALSE(ArrowGeometry(5, 5, 5, 5, 10, lines));
}

}  // namespace
}  // namespace zv::screen
