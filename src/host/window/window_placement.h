#pragma once

// The main window's size and position across runs: read from the settings before the window
// first shows, followed while it runs, written back when the program ends.

#include <gtk/gtk.h>

#include <vector>

#include "host/window/window_geometry.h"

namespace zv::settings {
class CFtsOption;
}

namespace zv::host {

/// The work areas of the display's monitors (the primary one first), without panels and docks.
std::vector<WindowRect> MonitorWorkAreas(GdkDisplay* display);

/// The smallest rectangle holding every monitor of the display; empty when there is none.
WindowRect ScreenBounds(GdkDisplay* display);

/// Keeps the window's place in the settings.
class WindowPlacementKeeper {
public:
    WindowPlacementKeeper(GtkWindow* window, settings::CFtsOption& options);
    ~WindowPlacementKeeper();
    WindowPlacementKeeper(const WindowPlacementKeeper&) = delete;
    WindowPlacementKeeper& operator=(const WindowPlacementKeeper&) = delete;

    /// Gives the window its remembered size and position, fitted onto today's monitors and not
    /// below the minimum size; without one, the first start's size, centred. Call before the
    /// window is first shown.
    void Restore(int minWidth, int minHeight);

    /// Writes the place the window has (or last had while shown) to the settings.
    void Save() const;

private:
    void Follow();
    void FollowState(GdkWindowState state);

    GtkWindow* window_;
    settings::CFtsOption& options_;
    WindowPlacement placement_;
    bool known_ = false;  ///< the placement is the window's (restored or followed)
    gulong configureHandler_ = 0;
    gulong stateHandler_ = 0;
};

}  // namespace zv::host
