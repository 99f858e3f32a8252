#pragma once

#include <array>

namespace zv::screen {

/// A point in screen pixels.
struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

/// A rectangle in screen pixels: left and top inclusive, width and height (never negative).
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    /// The point lies in the rectangle (edges included).
    bool Contains(Point p) const {
        return p.x >= left && p.x <= right() && p.y >= top && p.y <= bottom();
    }
    /// The point lies strictly inside the rectangle (edges excluded).
    bool ContainsStrictly(Point p) const {
        return p.x > left && p.x < right() && p.y > top && p.y < bottom();
    }
    bool operator==(const Rect&) const = default;
};

/// The rectangle spanned by two corner points, in any order.
Rect Spanned(Point a, Point b);
/// p moved to the nearest point of the rectangle (edges included).
Point ClampInto(Point p, const Rect& bounds);
/// r cut to the bounds (an empty rectangle when they do not meet).
Rect Intersect(const Rect& r, const Rect& bounds);

/// The eight resize handles: 0 top-left, 1 top middle, 2 top-right, 3 left middle,
/// 4 bottom-left, 5 bottom middle, 6 bottom-right, 7 right middle.
inline constexpr int kHandleCount = 8;
/// Side length of a handle's picture, centred on its point.
inline constexpr int kHandleSize = 4;
/// Half the side of the square around a handle's point that grabs it: a little larger than
/// the picture so that a hand can hit it.
inline constexpr int kHandleGrab = 4;

/// The points of the frame the handles sit on.
std::array<Point, kHandleCount> HandlePoints(const Rect& selection);
/// The handle under p, or -1.
int HandleAt(const Rect& selection, Point p);
/// The selection after handle `handle` was dragged to p: the edges on that handle's side follow
/// it (crossing over the opposite edge flips the rectangle), held inside the screen.
Rect DragHandle(const Rect& selection, int handle, Point p, const Rect& screen);

}  // namespace zv::screen
