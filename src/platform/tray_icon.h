#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/service.h"

namespace zv::platform {

/// One entry of the tray icon's menu: a command with its text, or a separator (command 0).
struct TrayMenuItem {
    int command = 0;
    std::string text;
    bool separator = false;
};

/// What the icon reports, always on the main thread.
struct TrayIconEvents {
    std::function<void()> activate;                          ///< left click / activation
    std::function<std::vector<TrayMenuItem>()> prepareMenu;  ///< the menu, just before it shows
    std::function<void(int command)> chosen;                 ///< a menu command was chosen
    std::function<std::string()> refreshTip;                 ///< the tip, when it may be shown
};

/// An icon in the desktop's notification area; destroying it removes it.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    /// Sets the tip text.
    virtual void SetTip(std::string_view tip) = 0;
    /// Shows animation frame 0-3 (frame 0 is also the normal icon).
    virtual void SetFrame(int frame) = 0;
};

/// Puts icons into the desktop's notification area. The default has no desktop and creates
/// none; a program with a desktop installs its own.
class TrayIconService {
public:
    virtual ~TrayIconService() = default;
    /// A new icon showing frame 0, or null when the session has no notification area at all.
    virtual std::unique_ptr<TrayIcon> Create(TrayIconEvents events) = 0;
};

/// Creates a tray icon through the installed service.
inline std::unique_ptr<TrayIcon> CreateTrayIcon(TrayIconEvents events) {
    return ServiceSeam<TrayIconService>::Get().Create(std::move(events));
}

}  // namespace zv::platform
