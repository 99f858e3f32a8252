/*
 * Drives a tray icon for script pages: Table maps dispatch ids to the Visible, TipText and isTimer
 * properties and to SetExeStateData. Initialise reads the tip, hotkey letter and hide setting;
 * SetVisible creates or drops the platform icon, and SetBlinking runs a GLib timer whose Tick
 * steps through four frames. Icon events go back through the bound app state's window, as posted
 * commands or as calls to the page function i_EXE_GetTxt. The timer callback holds a raw this, so
 * StopTimer runs in the destructor and whenever the icon is hidden.
 */
#include "script/sys_tray.h"

#include "script/tray_rules.h"
#include "script/window_control.h"
#include "settings/fts_option.h"

namespace zv::script {
namespace {

// Four frames of 250 ms each make one blink cycle per second.
constexpr guint kBlinkPeriodMs = 250;

}  // namespace

const InterfaceTable<CYSysTray>& CYSysTray::Table() {
    using namespace table;
    using R = ResultType;
    // clang-format off
    static const InterfaceTable<CYSysTray> kTable("IYSysTray", {
        {1, "Visible", kGet, {}, R::Bool, &CYSysTray::get_Visible},
        {1, "Visible", kPut, {Bool("value")}, R::None, &CYSysTray::put_Visible},
        {2, "TipText", kGet, {}, R::Bstr, &CYSysTray::get_TipText},
        {2, "TipText", kPut, {Bstr("value")}, R::None, &CYSysTray::put_TipText},
        {3, "isTimer", kGet, {}, R::Bool, &CYSysTray::get_isTimer},
        {3, "isTimer", kPut, {Bool("value")}, R::None, &CYSysTray::put_isTimer},
        {4, "SetExeStateData", kMethod, {Long("m_hWnd")}, R::None, &CYSysTray::SetExeStateData},
    });
    // clang-format on
    return kTable;
}

CYSysTray::~CYSysTray() {
    StopTimer();
}

void CYSysTray::Initialise(const settings::CFtsOption& options) {
    tip_ = std::string(kTrayInitialTip);
    letter_ = TrayHotkeyLetter(options.ReadText("dll", "HotKey"));
    const std::string hide = options.ReadText("dll", "ishidetray");
    // Both 1 and -1 keep the icon hidden; any other value, an empty read included, shows it.
    if (hide != "1" && hide != "-1") {
        SetVisible(true);
    }
}

void CYSysTray::SetVisible(bool visible) {
    if (!visible) {
        StopTimer();
        icon_.reset();
        visible_ = false;
        return;
    }
    // An existing icon is reused; the tip is pushed only when the icon is created here, while
    // put_TipText updates a live icon.
    if (!icon_) {
        icon_ = platform::CreateTrayIcon(Events());
        if (icon_) {
            icon_->SetTip(CutTrayTip(tip_));
        }
    }
    // When the platform gives no icon, Visible reads false and no timer starts.
    visible_ = icon_ != nullptr;
    if (visible_ && blinking_) {
        StartTimer();
    }
}

void CYSysTray::SetBlinking(bool on) {
    // A repeated put with the same state neither restarts the timer nor resets the frame.
    if (on == blinking_) {
        return;
    }
    blinking_ = on;
    if (on) {
        if (icon_) {
            StartTimer();
        }
    } else {
        StopTimer();
        // Turning blinking off leaves the icon resting on frame 0.
        frame_ = 0;
        if (icon_) {
            icon_->SetFrame(0);
        }
    }
}

void CYSysTray::StartTimer() {
    // A nonzero id means a timer already runs, so each object has at most one source.
    if (timer_ != 0) {
        return;
    }
    timer_ = g_timeout_add(
        kBlinkPeriodMs,
        [](gpointer self) -> gboolean {
            static_cast<CYSysTray*>(self)->Tick();
            return G_SOURCE_CONTINUE;
        },
        this);
}

void CYSysTray::StopTimer() {
    if (timer_ != 0) {
        g_source_remove(timer_);
        timer_ = 0;
    }
}

// Shows the current frame, then moves on to the next while blinking.
void CYSysTray::Tick() {
    if (icon_) {
        icon_->SetFrame(frame_);
    }
    if (blinking_) {
        // Frames cycle 0, 1, 2, 3, 0: frame 3 becomes (3 + 1) % 4 = 0.
        frame_ = (frame_ + 1) % 4;
    }
}

void CYSysTray::Post(int command, intptr_t wParam, intptr_t lParam) {
    // The app state is looked up on each post, so a missing state or window silently drops the
    // command.
    AppState* state = FindAppState(appState_);
    if (state && state->window) {
        state->window->PostCommandWith(command, wParam, lParam);
    }
}

std::string CYSysTray::RefreshTip() {
    AppState* state = FindAppState(appState_);
    PageAnswer answer;
    if (state && state->window) {
        answer = state->window->CallPageFunction("i_EXE_GetTxt", {});
    }
    // The page's answer replaces the stored tip; only the cut form is handed back to the icon.
    tip_ = TrayTipFromAnswer(answer, letter_);
    return CutTrayTip(tip_);
}

platform::TrayIconEvents CYSysTray::Events() {
    // The icon belongs to this object and dies with it, so its events may use `this`.
    platform::TrayIconEvents events;
    events.activate = [this] { Post(6627, 0, 0); };
    events.refreshTip = [this] { return RefreshTip(); };
    events.prepareMenu = [this] {
        return PrepareTrayMenu(
            [this](int position) -> PageAnswer {
                AppState* state = FindAppState(appState_);
                if (!state || !state->window) {
                    return std::nullopt;
                }
                return state->window->CallPageFunction("i_EXE_GetTxt", {Variant::Long(position)});
            },
            letter_);
    };
    events.chosen = [this](int command) {
        const TrayPost post = TrayMenuPost(command);
        // A zero command means the menu entry maps to no post.
        if (post.command == 0) {
            return;
        }
        AppState* state = FindAppState(appState_);
        if (command == kTrayCommandQuit && (!state || !state->window)) {
            return;  // no main window: nothing is left to quit but the process, which has none
        }
        Post(post.command, post.wParam, post.lParam);
    };
    return events;
}

// The argument carries the app state handle.
Variant CYSysTray::SetExeStateData(const CallArgs& args) {
    BindAppState(args.Long(0));
    return {};
}

Variant CYSysTray::get_Visible(const CallArgs&) {
    return Variant::Boolean(visible_);
}

// VARIANT_TRUE shows the icon; anything else removes it.
Variant CYSysTray::put_Visible(const CallArgs& args) {
    // Only the integer -1 counts as true, so a value of 1 hides the icon.
    SetVisible(args[0].IntegerValue() == -1);
    return {};
}

Variant CYSysTray::get_TipText(const CallArgs&) {
    return Variant::String(tip_);
}

Variant CYSysTray::put_TipText(const CallArgs& args) {
    tip_ = args.Text(0);
    if (icon_) {
        icon_->SetTip(CutTrayTip(tip_));
    }
    return {};
}

Variant CYSysTray::get_isTimer(const CallArgs&) {
    return Variant::Boolean(blinking_);
}

Variant CYSysTray::put_isTimer(const CallArgs& args) {
    // As with Visible, only -1 turns blinking on.
    SetBlinking(args[0].IntegerValue() == -1);
    return {};
}

}  // namespace zv::script
