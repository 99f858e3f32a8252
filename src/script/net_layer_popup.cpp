// INetLayer.ShowPop: a small notice at the bottom right of the screen.
#include "platform/popup_notice.h"
#include "platform/process.h"
#include "script/net_layer.h"
#include "script/window_control.h"

namespace zv::script {
namespace {

constexpr int kShowOrToggle = 6627;

// ty 4 and 3 name the two notice pictures; any other ty is itself the picture's number.
int BackgroundOf(int32_t ty) {
    return ty == 4 ? 216 : ty == 3 ? 217 : ty;
}

}  // namespace

// bs3 a function object: it becomes the click callback of the app state and nothing shows.
// Otherwise a notice with text bs2 for bs4 seconds (7 unless bs4 is an integer): with a text
// bs3, clicking it opens that link; without, clicking it brings the main window to front (and
// calls the click callback). bs1 has no effect. The result is always false.
Variant CNetLayer::ShowPop(const CallArgs& args) {
    const Variant& link = args[3];
    const Variant& seconds = args[4];
    if (link.type() == VT_DISPATCH) {
        if (AppState* state = FindAppState(appState_)) {
            state->clickCallback = link.ObjectValue();
        }
        return Variant::Boolean(false);
    }
    platform::PopupNotice notice;
    notice.background = BackgroundOf(args.Long(0));
    notice.text = args.Text(2);
    notice.seconds = seconds.type() == VT_I4 || seconds.type() == VT_INT
                         ? static_cast<int>(seconds.IntegerValue())
                         : 7;
    if (link.IsText() && !link.TextValue().empty()) {
        notice.click = [target = link.TextValue()] {
            platform::RunRequest request;
            request.file = target;
            request.verb = "open";
            platform::RunProgram(request);
        };
    } else {
        // The handle, not the state: a click after the window has gone finds nothing.
        notice.click = [handle = appState_] {
            AppState* state = FindAppState(handle);
            if (state && state->window) {
                state->window->PostCommandWith(
                    kShowOrToggle, 1, reinterpret_cast<intptr_t>(state->clickCallback.get()));
            }
        };
    }
    platform::ShowPopupNotice(std::move(notice));
    return Variant::Boolean(false);
}

}  // namespace zv::script
