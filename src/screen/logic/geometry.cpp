/*
 * Integer geometry for the selection: building rectangles from corners, clamping, intersecting,
 * locating the eight handles, hit-testing them, and resizing by dragging one.
 */
#include "screen/logic/geometry.h"

#include <algorithm>
#include <cstdlib>

namespace zv::screen {

Rect Spanned(Point a, Point b) {
    // (10,20) and (4,30) give Rect{4,20,6,10}.
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
}

Point ClampInto(Point p, const Rect& bounds) {
    // std::clamp needs lo <= hi; the max guards against a negative width. The result may equal
    // right() or bottom(): on a {0,0,1920,1080} screen, (2000,-5) becomes (1920,0).
    return Point{std::clamp(p.x, bounds.left, std::max(bounds.left, bounds.right())),
                 std::clamp(p.y, bounds.top, std::max(bounds.top, bounds.bottom()))};
}

Rect Intersect(const Rect& r, const Rect& bounds) {
    const int left = std::max(r.left, bounds.left);
    const int top = std::max(r.top, bounds.top);
    const int right = std::min(r.right(), bounds.right());
    const int bottom = std::min(r.bottom(), bounds.bottom());
    // Touching edges count as not meeting; the empty result sits at the larger left and top.
    if (right <= left || bottom <= top) {
        return Rect{left, top, 0, 0};
    }
    return Rect{left, top, right - left, bottom - top};
}

std::array<Point, kHandleCount> HandlePoints(const Rect& s) {
    // Integer division puts the middle handles left or above centre for odd sizes: left 10, width
    // 5 gives midX 12.
    const int midX = s.left + s.width / 2;
    const int midY = s.top + s.height / 2;
    // The order follows the numbering in the header, not a walk around the frame.
    return {Point{s.left, s.top},         Point{midX, s.top},        Point{s.right(), s.top},
            Point{s.left, midY},          Point{s.left, s.bottom()}, Point{midX, s.bottom()},
            Point{s.right(), s.bottom()}, Point{s.right(), midY}};
}

int HandleAt(const Rect& selection, Point p) {
    const auto points = HandlePoints(selection);
    // When handle squares overlap on a small selection, the lowest index wins.
    for (int i = 0; i < kHandleCount; ++i) {
        if (std::abs(p.x - points[i].x) <= kHandleGrab &&
            std::abs(p.y - points[i].y) <= kHandleGrab) {
            return i;
        }
    }
    return -1;
}

// Middle handles move one edge, corners move two, and Spanned normalises crossed edges: s
// {10,10,100,50}, handle 7 dragged to x 0 gives {0,10,10,50}.
Rect DragHandle(const Rect& s, int handle, Point p, const Rect& screen) {
    p = ClampInto(p, screen);
    int left = s.left;
    int top = s.top;
    int right = s.right();
    int bottom = s.bottom();
    const bool movesLeft = handle == 0 || handle == 3 || handle == 4;
    const bool movesRight = handle == 2 || handle == 6 || handle == 7;
    const bool movesTop = handle == 0 || handle == 1 || handle == 2;
    const bool movesBottom = handle == 4 || handle == 5 || handle == 6;
    if (movesLeft) {
        left = p.x;
    }
    if (movesRight) {
        right = p.x;
    }
    if (movesTop) {
        top = p.y;
    }
    if (movesBottom) {
        bottom = p.y;
    }
    return Spanned(Point{left, top}, Point{right, bottom});
}

}  // namespace zv::screen
