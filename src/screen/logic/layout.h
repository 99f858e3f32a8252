#pragma once

#include "screen/logic/geometry.h"

namespace zv::screen {

/// Gap between the selection and the main toolbar, and between the two bars.
inline constexpr int kToolbarGap = 4;
inline constexpr int kBarGap = 3;

/// The main toolbar's place for a selection: right edges aligned; 4 pixels below the selection
/// when it fits on the screen, else inside it with its bottom 4 pixels above the selection's
/// bottom; never left of 0.
Point PlaceToolbar(const Rect& selection, int toolbarWidth, int toolbarHeight, int screenHeight);

/// The second bar's place: left edges aligned with the toolbar, 3 pixels below it when it fits
/// on the screen, else 3 pixels above it.
Point PlaceToolBar2(Point toolbar, int toolbarHeight, int barHeight, int screenHeight);

/// Arrow from (x0, y0) to (x1, y1): the shaft and two barbs, each ending at the tip.
struct ArrowLines {
    double tipX = 0, tipY = 0;
    double barb1X = 0, barb1Y = 0;
    double barb2X = 0, barb2Y = 0;
};
/// The barbs of an arrow with head length p; false (nothing to draw) for a zero-length arrow.
bool ArrowGeometry(double x0, double y0, double x1, double y1, double p, ArrowLines& out);

}  // namespace zv::screen
