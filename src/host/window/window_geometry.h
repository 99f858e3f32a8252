#pragma once

// Where the main window opens: the size and position it had when the program last ended, kept
// in the settings, and fitted onto a screen that may have changed since.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::host {

/// A window's or a monitor's place on the screen, in pixels.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

/// The window's remembered place: its size and position when not maximized, and whether it was
/// maximized.
struct WindowPlacement {
    WindowRect normal;
    bool maximized = false;
    bool operator==(const WindowPlacement&) const = default;
};

/// The settings section and key the placement is kept under.
inline constexpr std::string_view kPlacementSection = "window";
inline constexpr std::string_view kPlacementKey = "placement";

/// The stored form: "x,y,width,height,maximized" in decimal, maximized 0 or 1.
std::string FormatPlacement(const WindowPlacement& placement);

/// Reads the stored form; nothing when it is not five decimal numbers with a positive width and
/// height of at most 100000 and a maximized flag of 0 or 1.
std::optional<WindowPlacement> ParsePlacement(std::string_view text);

/// The window's place fitted onto the monitors' work areas: on the area it overlaps most (the
/// first area when it overlaps none), no larger than that area but not below the minimum size,
/// and moved so that it lies wholly inside it. No areas: the place unchanged.
WindowRect FitOnScreen(const WindowRect& wanted, const std::vector<WindowRect>& workAreas,
                       int minWidth, int minHeight);

/// The size a first start opens with, roomier than the minimum.
inline constexpr int kFirstWidth = 880;
inline constexpr int kFirstHeight = 620;

/// Where a window opens that has no remembered place: kFirstWidth x kFirstHeight centred on the
/// first work area, fitted onto it like FitOnScreen. No areas: at 0,0.
WindowRect FirstPlacement(const std::vector<WindowRect>& workAreas, int minWidth, int minHeight);

}  // namespace zv::host
