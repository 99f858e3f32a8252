#pragma once

// The main window of zv: a GTK window (X11 class "ZV2_4TQM") whose only child is the web view
// showing the page. It keeps the app state block, handles the numbered commands, applies the
// quit rule and verifies the page on its first load.

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/window/bridge_server.h"
#include "host/window/external_rule.h"
#include "host/window/page_host.h"
#include "script/app_state.h"
#include "settings/fts_option.h"

namespace zv::host {

class MainWindow;
class MainWindowControl;
class WindowPlacementKeeper;

/// Where other parts of the host plug into the main window.
struct MainWindowHooks {
    /// First load of a page that defines i_getTop: start the send pipe server here.
    std::function<void(MainWindow&)> onPageVerified;
    /// Command 6630: hand the pending pipe texts to the page.
    std::function<void(MainWindow&)> onPendingPipeTexts;
    /// The window is going away: stop the pipe server here.
    std::function<void(MainWindow&)> onDestroy;
    /// The quit rule's "hide to tray" answer: unregister hotkeys 40962-40965.
    std::function<void(MainWindow&)> unregisterHotkeys;
    /// Creates a scriptable object by ProgID or CLSID (defaults to the class table).
    std::function<script::DispatchPtr(std::string_view)> createObject;
};

/// Numbered commands posted to the main window (the window messages of the same numbers).
enum Command : int {
    kCommandClose = 0x0010,       ///< WM_CLOSE: the quit rule with argument 1
    kCommandUser = 0x0400,        ///< WM_USER: base of WM_USER + n
    kCommandTrayMenu0 = 6626,     ///< run "i_TrayMenu_0();"
    kCommandShowOrToggle = 6627,  ///< wParam 1: bring to front (+ click callback); else toggle
    kCommandQuit = 6628,          ///< the quit rule without argument
    kCommandPipeTexts = 6630,     ///< hand the pending pipe texts to the page
    kCommandTrayMenu2 = 6631,     ///< run "i_TrayMenu_2();"
};

/// The main window. Main thread only, except PostCommand.
class MainWindow {
public:
    /// Builds the window and the view (hidden), registers the app state and starts loading the
    /// page of the settings.
    MainWindow(settings::CFtsOption& options, MainWindowHooks hooks);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    /// Shows the window with the start's show mode (0: stays hidden), runs the main loop until
    /// the program is to end, and returns the exit code.
    int Run(int showMode);

    /// Posts a command to the main loop (any thread); commands are handled in posting order.
    void PostCommand(int command, intptr_t wParam = 0, intptr_t lParam = 0);
    /// Ends the main loop with an exit code.
    void Quit(int exitCode);

    /// The quit rule; `fromClose` passes the argument 1 (closing the window).
    void QuitRule(bool fromClose);
    /// Brings the window to front (shown, de-iconified, focused).
    void BringToFront();
    /// Hides the window.
    void Hide();
    /// The toggle rule: bring to front or hide.
    void Toggle();
    /// Sets the window title.
    void SetTitle(const std::string& title);
    /// Applies the tracking sizes of the app state to the window.
    void ApplyTrackingSizes();

    /// The app state block and its handle.
    script::AppState& appState() { return appState_; }
    /// The handle of the app state (for SetZVStateData / SetExeStateData).
    script::AppStateHandle appStateHandle() const { return registration_.handle(); }
    /// The page: named functions, script texts, the bridge.
    BridgeServer& bridge() { return bridge_; }
    /// The web view host.
    PageHost& page() { return *page_; }
    /// The document of the most recent later load (null before one).
    const script::DispatchPtr& lastFrame() const { return lastFrame_; }
    /// The GTK window.
    GtkWidget* widget() const { return window_; }

    /// The window currently running, or null (for the window's own commands and test hooks).
    static MainWindow* Current();

private:
    void HandleCommand(int command, intptr_t wParam, intptr_t lParam);
    void OnLoadFinished();
    void VerifyPage();
    void OnActivation(bool active);
    void OnShown(bool shown);
    void StopBlinking();

    settings::CFtsOption& options_;
    MainWindowHooks hooks_;
    script::AppState appState_;
    script::AppStateRegistration registration_;
    BridgeServer bridge_;
    std::unique_ptr<PageHost> page_;
    ExternalObjectRule externalRule_;
    GtkWidget* window_ = nullptr;
    GMainLoop* loop_ = nullptr;
    int exitCode_ = 1;
    bool verified_ = false;
    bool inQuitRule_ = false;
    script::DispatchPtr lastFrame_;
    std::shared_ptr<MainWindow*> alive_;          ///< posted commands find the window through this
    std::unique_ptr<MainWindowControl> control_;  ///< the app state's window control
    std::unique_ptr<WindowPlacementKeeper> placement_;  ///< size and position across runs
};

/// The entry of the main window: initialises GTK, creates the window, navigates to the page of
/// the settings, runs the main loop and returns the exit code. Call after the switches.
int RunMainWindow(int showMode);

/// Hooks RunMainWindow uses; set them before calling it.
void SetMainWindowHooks(MainWindowHooks hooks);

}  // namespace zv::host
