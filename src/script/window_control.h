#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/variant.h"

namespace zv::script {

/// What the page's objects may do with the main window. The host's main window implements it
/// and puts it into its app state; the scripting layer never sees the host's own types.
class WindowControl {
public:
    virtual ~WindowControl() = default;

    /// Brings the window to front (shown, de-iconified, focused).
    virtual void BringToFront() = 0;
    /// Hides the window.
    virtual void Hide() = 0;
    /// Maximizes the window.
    virtual void Maximize() = 0;
    /// True when the window is shown.
    virtual bool IsVisible() const = 0;
    /// Posts a numbered command (a window message number) with zero parameters.
    virtual void PostCommand(int command) = 0;
    /// Ends the main loop with an exit code.
    virtual void QuitLoop(int exitCode) = 0;
    /// Sets the window title.
    virtual void SetTitle(const std::string& title) = 0;
    /// Applies the tracking sizes of the app state to the window.
    virtual void ApplyTrackingSizes() = 0;
    /// Moves the window to 0,0, gives it that size and centres it on its screen.
    virtual void ResizeCentred(int width, int height) = 0;
    /// Width and height of the screen, in pixels.
    virtual void ScreenSize(int& width, int& height) const = 0;
    /// The window's handle as the page sees it (0 when it has none yet).
    virtual int32_t Handle() const = 0;
    /// The document of the most recent frame that finished loading (null before one).
    virtual DispatchPtr LastFrame() const = 0;
    /// Posts a numbered command with its two parameters (wParam, lParam).
    virtual void PostCommandWith(int command, intptr_t wParam, intptr_t lParam) {
        (void)wParam;
        (void)lParam;
        PostCommand(command);
    }
    /// Calls a named function of the page; nothing when the page lacks it or the call failed.
    virtual std::optional<Variant> CallPageFunction(const std::string& name,
                                                    std::vector<Variant> args) {
        (void)name;
        (void)args;
        return std::nullopt;
    }
};

}  // namespace zv::script
