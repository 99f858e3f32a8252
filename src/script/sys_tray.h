#pragma once

#include "script/app_state.h"
#include "script/interface_table.h"

namespace zv::script {

/// The tray icon object (IYSysTray).
class CYSysTray : public ScriptObject<CYSysTray> {
public:
    /// The interface table of IYSysTray.
    static const InterfaceTable<CYSysTray>& Table();

    /// What SetExeStateData does: keeps the app state handle.
    void BindAppState(AppStateHandle handle) { appState_ = handle; }
    /// The app state handle given by SetExeStateData, 0 when none.
    AppStateHandle appState() const { return appState_; }

private:
    AppStateHandle appState_ = 0;

    Variant get_Visible(const CallArgs& args);
    Variant put_Visible(const CallArgs& args);
    Variant get_TipText(const CallArgs& args);
    Variant put_TipText(const CallArgs& args);
    Variant get_isTimer(const CallArgs& args);
    Variant put_isTimer(const CallArgs& args);
    Variant SetExeStateData(const CallArgs& args);
};

}  // namespace zv::script
