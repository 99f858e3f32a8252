#pragma once

#include <glib.h>

#include <memory>
#include <string>

#include "platform/tray_icon.h"
#include "script/app_state.h"
#include "script/interface_table.h"
#include "script/tray_rules.h"

namespace zv::settings {
class CFtsOption;
}

namespace zv::script {

/// The tray icon object (IYSysTray): the icon in the notification area, its tip, its menu and
/// its blinking. Main thread only.
class CYSysTray : public ScriptObject<CYSysTray> {
public:
    CYSysTray() = default;
    ~CYSysTray() override;
    CYSysTray(const CYSysTray&) = delete;
    CYSysTray& operator=(const CYSysTray&) = delete;

    /// The interface table of IYSysTray.
    static const InterfaceTable<CYSysTray>& Table();

    /// What SetExeStateData does: keeps the app state handle.
    void BindAppState(AppStateHandle handle) { appState_ = handle; }
    /// The app state handle given by SetExeStateData, 0 when none.
    AppStateHandle appState() const { return appState_; }

    /// The creation rule of the main window's tray object: the hotkey letter from the settings,
    /// and the icon shown unless the settings hide it.
    void Initialise(const settings::CFtsOption& options);

    /// Adds the icon (resuming the blinking) or removes it.
    void SetVisible(bool visible);
    /// Turns the blinking on (250 ms a frame) or off (back to the normal icon).
    void SetBlinking(bool on);

private:
    AppStateHandle appState_ = 0;
    bool visible_ = false;
    bool blinking_ = false;
    int frame_ = 0;
    guint timer_ = 0;
    std::string tip_{kTrayInitialTip};
    std::string letter_ = "Q";
    std::unique_ptr<platform::TrayIcon> icon_;

    void StartTimer();
    void StopTimer();
    void Tick();
    void Post(int command, intptr_t wParam, intptr_t lParam);
    std::string RefreshTip();
    platform::TrayIconEvents Events();

    Variant get_Visible(const CallArgs& args);
    Variant put_Visible(const CallArgs& args);
    Variant get_TipText(const CallArgs& args);
    Variant put_TipText(const CallArgs& args);
    Variant get_isTimer(const CallArgs& args);
    Variant put_isTimer(const CallArgs& args);
    Variant SetExeStateData(const CallArgs& args);
};

}  // namespace zv::script
