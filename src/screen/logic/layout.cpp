/*
 * Computes where the two toolbars go around a selection and where an arrow's head ends, as plain
 * arithmetic in screen pixels.
 */
#include "screen/logic/layout.h"

#include <cmath>

namespace zv::screen {

Point PlaceToolbar(const Rect& selection, int toolbarWidth, int toolbarHeight, int screenHeight) {
    Point at;
    at.x = selection.right() - toolbarWidth;
    if (selection.top + selection.height + kToolbarGap + toolbarHeight <= screenHeight) {
        at.y = selection.bottom() + kToolbarGap;
    } else {
        at.y = selection.bottom() - kToolbarGap - toolbarHeight;
    }
    if (at.x < 0) {
        at.x = 0;
    }
    return at;
}

Point PlaceToolBar2(Point toolbar, int toolbarHeight, int barHeight, int screenHeight) {
    if (toolbar.y + toolbarHeight + kBarGap + barHeight <= screenHeight) {
        return Point{toolbar.x, toolbar.y + toolbarHeight + kBarGap};
    }
    return Point{toolbar.x, toolbar.y - kBarGap - barHeight};
}

bool ArrowGeometry(double x0, double y0, double x1, double y1, double p, ArrowLines& out) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Near-zero lengths are refused so the divisions by length below never divide by zero.
    if (length <= 1e-10) {
        return false;
    }
    const double bx = x0 - x1;  // back along the shaft
    const double by = y0 - y1;
    out.tipX = x1;
    out.tipY = y1;
    // Turns the back-pointing shaft vector each way by adding half of it sideways, then scales it
    // by p/length, so each barb is about 1.118·p long. Example: (0,0) to (10,0) with p 4 gives
    // barbs at (6,2) and (6,-2).
    out.barb1X = (bx + by / 2) * p / length + x1;
    out.barb1Y = (by - bx / 2) * p / length + y1;
    out.barb2X = (bx - by / 2) * p / length + x1;
    out.barb2Y = (bx / 2 + by) * p / length + y1;
    return true;
}

}  // namespace zv::screen
