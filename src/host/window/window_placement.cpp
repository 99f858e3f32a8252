/*
 * Ties the main window to its stored placement. Restore reads the stored text and fits it before
 * the first show, two GTK signal handlers keep the normal rectangle and the maximized flag current
 * while the window lives, and Save writes them back. known_ stops Save from writing a placement
 * that was neither restored nor observed. Also lists the monitors' work areas with the primary
 * first, the order FitOnScreen falls back on, and the bounding box of all monitors.
 */
#include "host/window/window_placement.h"

#include <algorithm>
#include <cstdint>

#include "settings/fts_option.h"

namespace zv::host {
namespace {

WindowRect RectOf(const GdkRectangle& r) {
    return {r.x, r.y, r.width, r.height};
}

// States in which the window's present size is not its normal one, so Follow leaves the stored
// rectangle alone.
constexpr auto kNotNormal = static_cast<GdkWindowState>(
    GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_ICONIFIED);

}  // namespace

std::vector<WindowRect> MonitorWorkAreas(GdkDisplay* display) {
    std::vector<WindowRect> areas;
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle area{};
        gdk_monitor_get_workarea(monitor, &area);
        // Putting the primary area at the front makes it FitOnScreen's fallback and the area
        // FirstPlacement centres on; with no primary monitor, no monitor matches and GDK's order
        // is kept.
        if (monitor == primary) {
            areas.insert(areas.begin(), RectOf(area));
        } else {
            areas.push_back(RectOf(area));
        }
    }
    return areas;
}

WindowRect ScreenBounds(GdkDisplay* display) {
    const int count = gdk_display_get_n_monitors(display);
    if (count == 0) {
        return {};
    }
    // Starting from the extreme ints lets the first monitor set all four edges. Example: two
    // 1920x1080 monitors at 0,0 and 1920,0 give {0,0,3840,1080}. Full geometry is used here, not
    // work areas.
    int left = INT32_MAX;
    int top = INT32_MAX;
    int right = INT32_MIN;
    int bottom = INT32_MIN;
    for (int i = 0; i < count; ++i) {
        GdkRectangle area{};
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
        left = std::min(left, area.x);
        top = std::min(top, area.y);
        right = std::max(right, area.x + area.width);
        bottom = std::max(bottom, area.y + area.height);
    }
    return {left, top, right - left, bottom - top};
}

WindowPlacementKeeper::WindowPlacementKeeper(GtkWindow* window, settings::CFtsOption& options)
    : window_(window), options_(options) {
    // Both handlers pass the raw this and return FALSE so GTK's own handling goes on; the
    // destructor disconnects them before the keeper goes away.
    configureHandler_ =
        g_signal_connect(window_, "configure-event",
                         G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                             static_cast<WindowPlacementKeeper*>(self)->Follow();
                             return FALSE;
                         }),
                         this);
    stateHandler_ = g_signal_connect(
        window_, "window-state-event",
        G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, gpointer self) -> gboolean {
            static_cast<WindowPlacementKeeper*>(self)->FollowState(event->new_window_state);
            return FALSE;
        }),
        this);
}

WindowPlacementKeeper::~WindowPlacementKeeper() {
    g_signal_handler_disconnect(window_, configureHandler_);
    g_signal_handler_disconnect(window_, stateHandler_);
}

void WindowPlacementKeeper::Restore(int minWidth, int minHeight) {
    const std::optional<WindowPlacement> stored =
        ParsePlacement(options_.ReadText(kPlacementSection, kPlacementKey));
    const std::vector<WindowRect> areas =
        MonitorWorkAreas(gtk_widget_get_display(GTK_WIDGET(window_)));
    const WindowRect fitted = stored ? FitOnScreen(stored->normal, areas, minWidth, minHeight)
                                     : FirstPlacement(areas, minWidth, minHeight);
    // A default size takes effect when the window is first shown, which is why Restore must run
    // before that.
    gtk_window_set_default_size(window_, fitted.width, fitted.height);
    gtk_window_move(window_, fitted.x, fitted.y);
    // Only a stored flag maximizes; the fitted rectangle stays the normal place, so un-maximizing
    // returns to it.
    const bool maximized = stored && stored->maximized;
    if (maximized) {
        gtk_window_maximize(window_);
    }
    // Set here so that Save has a value even if no configure event ever arrives.
    placement_ = {fitted, maximized};
    known_ = true;
}

void WindowPlacementKeeper::Save() const {
    if (known_) {
        options_.WriteText(kPlacementSection, kPlacementKey, FormatPlacement(placement_));
    }
}

void WindowPlacementKeeper::Follow() {
    GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window_));
    // A maximized or full-screen window's size is not the one to come back to.
    if (gdkWindow == nullptr || !gtk_widget_get_visible(GTK_WIDGET(window_)) ||
        (gdk_window_get_state(gdkWindow) & kNotNormal) != 0) {
        return;
    }
    WindowRect& r = placement_.normal;
    // Each configure event overwrites the whole normal rectangle, so Save writes the last place
    // the window had while shown and not maximized, full-screen or minimized.
    gtk_window_get_position(window_, &r.x, &r.y);
    gtk_window_get_size(window_, &r.width, &r.height);
    known_ = true;
}

void WindowPlacementKeeper::FollowState(GdkWindowState state) {
    // Minimizing says nothing about how the window is to come back.
    if ((state & GDK_WINDOW_STATE_ICONIFIED) == 0) {
        // Example: MAXIMIZED together with ICONIFIED changes nothing, and a later plain normal
        // state clears the flag.
        placement_.maximized = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    }
}

}  // namespace zv::host
