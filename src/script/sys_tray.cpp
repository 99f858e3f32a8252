#include "script/sys_tray.h"

#include "script/not_built.h"

namespace zv::script {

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

// The argument carries the app state handle.
Variant CYSysTray::SetExeStateData(const CallArgs& args) {
    BindAppState(args.Long(0));
    return {};
}

// FIXME: tray, hotkeys and popups.
Variant CYSysTray::get_Visible(const CallArgs&) {
    return NotBuiltYet("IYSysTray.Visible (get)");
}

// FIXME: tray, hotkeys and popups.
Variant CYSysTray::put_Visible(const CallArgs&) {
    return NotBuiltYet("IYSysTray.Visible (put)");
}

// FIXME: tray, hotkeys and popups.
Variant CYSysTray::get_TipText(const CallArgs&) {
    return NotBuiltYet("IYSysTray.TipText (get)");
}

// FIXME: tray, hotkeys and popups.
Variant CYSysTray::put_TipText(const CallArgs&) {
    return NotBuiltYet("IYSysTray.TipText (put)");
}

// FIXME: tray, hotkeys and popups.
Variant CYSysTray::get_isTimer(const CallArgs&) {
    return NotBuiltYet("IYSysTray.isTimer (get)");
}

// FIXME: tray, hotkeys and popups.
Variant CYSysTray::put_isTimer(const CallArgs&) {
    return NotBuiltYet("IYSysTray.isTimer (put)");
}

}  // namespace zv::script
