/*
 * Tests the window placement helpers: the stored text form "x,y,width,height,flag" with its strict
 * parser, and the fitting of a wanted rectangle onto the known monitor work areas under a minimum
 * size.
 */
#include "host/window/window_geometry.h"

#include <gtest/gtest.h>

namespace zv::host {
namespace {

TEST(WindowGeometry, StoredForm) {
    const WindowPlacement placement{{-20, 30, 900, 600}, true};
    // The flag is stored as 1 for true and 0 for false; negative coordinates are kept as they are.
    EXPECT_EQ(FormatPlacement(placement), "-20,30,900,600,1");
    EXPECT_EQ(ParsePlacement("-20,30,900,600,1"), placement);
    EXPECT_EQ(ParsePlacement("5,6,700,500,0"), (WindowPlacement{{5, 6, 700, 500}, false}));
    // Rejected: too few fields, a flag other than 0 or 1, zero width, negative height, text, an
    // empty field, trailing characters, an oversized width and a number beyond any integer.
    for (const char* bad :
         {"", "1,2,3,4", "1,2,3,4,5", "1,2,0,4,0", "1,2,3,-4,0", "a,2,3,4,0", "1,2,3,4,0,",
          "1,2,3,4,0x", "1,,3,4,0", "1,2,200000,4,0", "99999999999999999999,2,3,4,0"}) {
        EXPECT_FALSE(ParsePlacement(bad)) << bad;
    }
}

TEST(WindowGeometry, FitsOnAVisibleWorkArea) {
    // A rectangle is x, y, width, height; the second monitor starts at x 1280, where the first one
    // ends.
    const WindowRect left{0, 0, 1280, 770};       // below it a panel of 30 pixels
    const WindowRect right{1280, 0, 1920, 1080};  // a second monitor
    struct Case {
        const char* what;
        WindowRect wanted;
        std::vector<WindowRect> areas;
        WindowRect fitted;
    };
    // Example for the far edge: 1000 + 800 passes 1280, so x becomes 1280 - 800 = 480; 500 + 600
    // passes 770, so y becomes 770 - 600 = 170.
    const Case cases[] = {
        {"inside stays", {100, 50, 800, 600}, {left}, {100, 50, 800, 600}},
        {"past the far edge moves in", {1000, 500, 800, 600}, {left}, {480, 170, 800, 600}},
        {"before the near edge moves in", {-300, -40, 800, 600}, {left}, {0, 0, 800, 600}},
        {"larger than the area shrinks", {0, 0, 3000, 2000}, {left}, {0, 0, 1280, 770}},
        {"never below the minimum", {0, 0, 300, 200}, {left}, {0, 0, 662, 490}},
        {"a monitor that is gone: the first area",
         {4000, 100, 800, 600},
         {left},
         {480, 100, 800, 600}},
        {"on the monitor it overlaps most",
         {1200, 100, 800, 600},
         {left, right},
         {1280, 100, 800, 600}},
        {"wholly on the second monitor",
         {2000, 300, 800, 600},
         {left, right},
         {2000, 300, 800, 600}},
        {"no areas known: unchanged", {5, 6, 7, 8}, {}, {5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitOnScreen(c.wanted, c.areas, 662, 490), c.fitted) << c.what;
    }
    // Nothing remembered: the first start's size, centred on the first area, fitted onto it.
    EXPECT_EQ(FirstPlacement({right, left}, 662, 490), (WindowRect{1800, 230, 880, 620}));
    // An area smaller than 880 by 620 shrinks the first size down to the area.
    EXPECT_EQ(FirstPlacement({{0, 0, 800, 600}}, 662, 490), (WindowRect{0, 0, 800, 600}));
    // With no areas, the first size is placed at the origin.
    EXPECT_EQ(FirstPlacement({}, 662, 490), (WindowRect{0, 0, 880, 620}));
}

}  // namespace
}  // namespace zv::host
