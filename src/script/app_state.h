#pragma once

#include <cstdint>
#include <memory>

#include "script/variant.h"

namespace zv::script {

class NetLayerDiscovery;
class WindowControl;
class WindowWatchers;

/// The main window's state block that host-created scriptable objects reach the window
/// through. The main window owns it; objects never hold it, they hold its handle
/// (AppStateHandle) and look it up on the main thread each time they need it, so an object
/// that outlives the window finds nothing instead of freed memory.
struct AppState {
    bool active = false;              ///< the window is shown and active
    bool minimized = false;           ///< the window is minimized
    bool hidden = false;              ///< the window was hidden (by the toggle rule or a hide)
    WindowControl* window = nullptr;  ///< what the page's objects may do with the main window
    uint32_t lastActivationTick = 0;  ///< tick count of the last activation change
    DispatchPtr tray;                 ///< the tray object, created by the first GO(1)
    DispatchPtr clickCallback;        ///< page function object called on a popup/tray click
    DispatchPtr external;             ///< the page's external object (a CHostInfo)
    int minTrackWidth = 662;          ///< minimum tracking size
    int minTrackHeight = 490;
    int maxTrackWidth = 662;  ///< maximum tracking size
    int maxTrackHeight = 490;
    /// the page's window watchers (FindWindowClickButton_Start), made on first use
    std::shared_ptr<WindowWatchers> windowWatchers;
    /// the page's LAN discovery (StartDiscovery), made on first use
    std::shared_ptr<NetLayerDiscovery> discovery;
};

/// The process-local handle of an app state, the 32-bit integer that SetZVStateData,
/// SetExeStateData and the host pass where an address would be passed. 0 means none.
using AppStateHandle = int32_t;

/// Registers an app state (main thread) and returns its handle (never 0, never reused while
/// the process runs).
AppStateHandle RegisterAppState(AppState& state);

/// Forgets a handle; later look-ups of it find nothing.
void UnregisterAppState(AppStateHandle handle);

/// The app state of a handle, or null for 0 and for unknown or forgotten handles.
AppState* FindAppState(AppStateHandle handle);

/// Registers an app state for the lifetime of this object (the main window holds one).
class AppStateRegistration {
public:
    /// Registers `state`.
    explicit AppStateRegistration(AppState& state) : handle_(RegisterAppState(state)) {}
    ~AppStateRegistration() { UnregisterAppState(handle_); }
    AppStateRegistration(const AppStateRegistration&) = delete;
    AppStateRegistration& operator=(const AppStateRegistration&) = delete;

    /// The handle to give to SetZVStateData / SetExeStateData.
    AppStateHandle handle() const { return handle_; }

private:
    AppStateHandle handle_;
};

}  // namespace zv::script
