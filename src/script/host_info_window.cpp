// IHostInfo: the main window, reached through the app state's window control.
#include <string>

#include "script/host_info.h"
#include "script/window_control.h"

namespace zv::script {
namespace {

// Window message numbers the page's commands post.
constexpr int kMessageClose = 0x0010;  // WM_CLOSE
constexpr int kMessageUser = 0x0400;   // WM_USER

bool IsInteger(const Variant& value) {
    return value.type() == VT_I4 || value.type() == VT_INT;
}

}  // namespace

// nMsg an integer (omitted counts as 0): 0 brings the main window to front, 1 hides it, any
// other n posts the command WM_USER + n to it. nMsg a text: without indowName the main loop
// ends with 1; with indowName the handle of the main window, "exit" closes it (the quit rule),
// "show" brings it to front maximized and "hide" hides it. Other windows are not ours to command.
Variant CHostInfo::ActiveWindow(const CallArgs& args) {
    AppState* state = FindAppState(appState_);
    WindowControl* window = state ? state->window : nullptr;
    if (!window) {
        return {};
    }
    const Variant& message = args[0];
    if (message.IsMissing() || IsInteger(message)) {
        const int64_t n = message.IsMissing() ? 0 : message.IntegerValue();
        if (n == 0) {
            window->BringToFront();
        } else if (n == 1) {
            window->Hide();
        } else {
            window->PostCommand(static_cast<int>(kMessageUser + n));
        }
        return {};
    }
    if (!message.IsText()) {
        return {};
    }
    const Variant& target = args[1];
    if (target.IsMissing()) {
        window->QuitLoop(1);
        return {};
    }
    if (!IsInteger(target) || window->Handle() == 0 || target.IntegerValue() != window->Handle()) {
        return {};
    }
    const std::string& action = message.TextValue();
    if (action == "exit") {
        window->PostCommand(kMessageClose);
    } else if (action == "show") {
        window->BringToFront();
        window->Maximize();
    } else if (action == "hide") {
        window->Hide();
    }
    return {};
}

// Positive values replace the minimum and maximum tracking sizes; a maximum of -1 is the
// screen's size. With both minimums -1: positive maximums resize the window to them and centre
// it, maximums of -1 maximize a shown window. Result: "minW,minH,maxW,maxH" as stored, empty
// without an app state.
Variant CHostInfo::SetMaxMinWidthHeight(const CallArgs& args) {
    AppState* state = FindAppState(appState_);
    if (!state) {
        return Variant::String("");
    }
    const int32_t minW = args.Long(0);
    const int32_t minH = args.Long(1);
    const int32_t maxW = args.Long(2);
    const int32_t maxH = args.Long(3);
    int screenWidth = 0;
    int screenHeight = 0;
    if (state->window) {
        state->window->ScreenSize(screenWidth, screenHeight);
    }
    if (minW > 0) {
        state->minTrackWidth = minW;
    }
    if (minH > 0) {
        state->minTrackHeight = minH;
    }
    if (maxW > 0) {
        state->maxTrackWidth = maxW;
    } else if (maxW == -1 && screenWidth > 0) {
        state->maxTrackWidth = screenWidth;
    }
    if (maxH > 0) {
        state->maxTrackHeight = maxH;
    } else if (maxH == -1 && screenHeight > 0) {
        state->maxTrackHeight = screenHeight;
    }

    if (WindowControl* window = state->window) {
        window->ApplyTrackingSizes();
        if (minW == -1 && minH == -1) {
            if (maxW > 0 && maxH > 0) {
                window->ResizeCentred(maxW, maxH);
            } else if (maxW == -1 && maxH == -1 && window->IsVisible()) {
                window->Maximize();
            }
        }
    }
    return Variant::String(
        std::to_string(state->minTrackWidth) + "," + std::to_string(state->minTrackHeight) + "," +
        std::to_string(state->maxTrackWidth) + "," + std::to_string(state->maxTrackHeight));
}

// A text title becomes the main window's title: true; false otherwise.
Variant CHostInfo::SetWindowTitle(const CallArgs& args) {
    AppState* state = FindAppState(appState_);
    if (!state || !state->window || !args[0].IsText()) {
        return Variant::Boolean(false);
    }
    state->window->SetTitle(args[0].TextValue());
    return Variant::Boolean(true);
}

// 1 active, 2 minimized, 3 hidden (VT_BOOL each); 4 VT_I2 -1 when active and neither hidden
// nor minimized, else 0; 5 the window handle (VT_I4); other t nothing. VT_I4 0 without an app
// state.
Variant CHostInfo::GetExeState(const CallArgs& args) {
    AppState* state = FindAppState(appState_);
    if (!state) {
        return Variant::Long(0);
    }
    switch (args.Long(0)) {
        case 1:
            return Variant::Boolean(state->active);
        case 2:
            return Variant::Boolean(state->minimized);
        case 3:
            return Variant::Boolean(state->hidden);
        case 4:
            return Variant::Short(state->active && !state->hidden && !state->minimized ? -1 : 0);
        case 5:
            return Variant::Long(state->window ? state->window->Handle() : 0);
        default:
            return {};
    }
}

// The document of the most recent frame that finished loading, or null.
Variant CHostInfo::GetLastFrame(const CallArgs&) {
    AppState* state = FindAppState(appState_);
    if (!state || !state->window) {
        return Variant::Object(nullptr);
    }
    return Variant::Object(state->window->LastFrame());
}

}  // namespace zv::script
