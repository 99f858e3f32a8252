// The tray, hotkey and notice services of a process without a desktop: nothing is shown and
// every hotkey registration fails, as on a system that has none.
#include "platform/hotkeys.h"
#include "platform/popup_notice.h"
#include "platform/tray_icon.h"

namespace zv::platform {
namespace {

class NoTray final : public TrayIconService {
public:
    std::unique_ptr<TrayIcon> Create(TrayIconEvents) override { return nullptr; }
};

class NoHotkeys final : public HotkeyService {
public:
    bool Register(int, unsigned, unsigned) override { return false; }
    bool Unregister(int) override { return false; }
    void SetHandler(std::function<void(int)>) override {}
};

class NoPopups final : public PopupService {
public:
    bool Show(PopupNotice) override { return false; }
};

}  // namespace

template <>
TrayIconService& ServiceSeam<TrayIconService>::DefaultInstance() {
    static NoTray instance;
    return instance;
}

template <>
HotkeyService& ServiceSeam<HotkeyService>::DefaultInstance() {
    static NoHotkeys instance;
    return instance;
}

template <>
PopupService& ServiceSeam<PopupService>::DefaultInstance() {
    static NoPopups instance;
    return instance;
}

}  // namespace zv::platform
