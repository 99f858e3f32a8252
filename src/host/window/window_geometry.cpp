/*
 * Converts the stored placement text to numbers and back, and fits a rectangle onto the monitors'
 * work areas. ParsePlacement checks every field's range before narrowing to int, so
 * FormatPlacement gives back the same text for any parsed value. FitOnScreen picks the area the
 * rectangle overlaps most, caps the size to that area but not below the minimum, then clamps the
 * position. FirstPlacement centres the first-start size on the first area and passes the result
 * through FitOnScreen.
 */
#include "host/window/window_geometry.h"

#include <algorithm>
#include <cstdint>

#include "base/decimal.h"

namespace zv::host {
namespace {

// Bound on each stored coordinate and side; x + width then stays within 200000, far inside int.
constexpr int kMaxSide = 100000;

int64_t OverlapArea(const WindowRect& a, const WindowRect& b) {
    // Edges are summed in 64 bits so the sums and the product cannot overflow. Example: a
    // {0,0,100,100} and b {50,80,100,100} give w 100-50=50 and h 100-80=20, so the area is 1000;
    // rectangles that do not meet give a side of 0 or less and return 0.
    const int64_t w =
        std::min<int64_t>(int64_t{a.x} + a.width, int64_t{b.x} + b.width) - std::max(a.x, b.x);
    const int64_t h =
        std::min<int64_t>(int64_t{a.y} + a.height, int64_t{b.y} + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// The start of a span of `size` placed at `wanted` inside [start, start + length): pushed in
// from the far end first, so that a span longer than the range starts at its start.
int Clamp(int wanted, int size, int start, int length) {
    // Example: wanted 1900, size 400, area 0..1920 gives min(1900,1520)=1520, then
    // max(0,1520)=1520; size 2000 gives min(1900,-80)=-80, then max(0,-80)=0.
    return std::max(start, std::min(wanted, start + length - size));
}

}  // namespace

std::string FormatPlacement(const WindowPlacement& placement) {
    const WindowRect& r = placement.normal;
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height) + "," + (placement.maximized ? "1" : "0");
}

std::optional<WindowPlacement> ParsePlacement(std::string_view text) {
    int64_t numbers[5] = {};
    for (size_t i = 0; i < 5; ++i) {
        // The fifth field takes everything left, so anything after a fifth comma stays inside it.
        const size_t comma = i < 4 ? text.find(',') : text.size();
        if (comma == std::string_view::npos) {
            return std::nullopt;
        }
        const auto value =
            base::ReadDecimal(text.substr(0, comma), {.sign = true, .wholeText = true});
        if (!value) {
            return std::nullopt;
        }
        numbers[i] = value->value;
        // After the fifth field comma equals the size, and min keeps remove_prefix in range.
        text.remove_prefix(std::min(text.size(), comma + 1));
    }
    const auto inRange = [](int64_t v, int64_t low, int64_t high) { return v >= low && v <= high; };
    // Ranges are checked on the 64-bit values, so the static_casts below never truncate.
    if (!inRange(numbers[0], -kMaxSide, kMaxSide) || !inRange(numbers[1], -kMaxSide, kMaxSide) ||
        !inRange(numbers[2], 1, kMaxSide) || !inRange(numbers[3], 1, kMaxSide) ||
        !inRange(numbers[4], 0, 1)) {
        return std::nullopt;
    }
    return WindowPlacement{{static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
                            static_cast<int>(numbers[2]), static_cast<int>(numbers[3])},
                           numbers[4] == 1};
}

WindowRect FitOnScreen(const WindowRect& wanted, const std::vector<WindowRect>& workAreas,
                       int minWidth, int minHeight) {
    if (workAreas.empty()) {
        return wanted;
    }
    // best starts at 0, so only a positive overlap replaces the first area; a rectangle meeting no
    // area falls back to the first one.
    const WindowRect* area = &workAreas.front();
    int64_t best = 0;
    for (const WindowRect& candidate : workAreas) {
        const int64_t overlap = OverlapArea(wanted, candidate);
        if (overlap > best) {
            best = overlap;
            area = &candidate;
        }
    }
    WindowRect fitted;
    // The cap comes first and the minimum second, so a minimum wider than the area wins: with an
    // area 800 wide and a minimum of 900 the width is 900, and Clamp gives max(0, min(x,-100)) =
    // 0, the area's start.
    fitted.width = std::max(minWidth, std::min(wanted.width, area->width));
    fitted.height = std::max(minHeight, std::min(wanted.height, area->height));
    fitted.x = Clamp(wanted.x, fitted.width, area->x, area->width);
    fitted.y = Clamp(wanted.y, fitted.height, area->y, area->height);
    return fitted;
}

WindowRect FirstPlacement(const std::vector<WindowRect>& workAreas, int minWidth, int minHeight) {
    WindowRect wanted{0, 0, kFirstWidth, kFirstHeight};
    if (!workAreas.empty()) {
        const WindowRect& area = workAreas.front();
        // On a 1920-wide area at x 0 this gives (1920-880)/2 = 520; an area narrower than 880
        // gives a negative offset, which FitOnScreen pulls back to the area's start.
        wanted.x = area.x + (area.width - kFirstWidth) / 2;
        wanted.y = area.y + (area.height - kFirstHeight) / 2;
    }
    return FitOnScreen(wanted, workAreas, minWidth, minHeight);
}

}  // namespace zv::host
