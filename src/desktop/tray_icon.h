#pragma once

#include <memory>
#include <string>

#include "platform/tray_icon.h"

namespace zv::desktop {

/// The tray icon service of a desktop session: a StatusNotifierItem (with its menu over the
/// D-Bus menu protocol) when a StatusNotifierWatcher runs on the session bus, otherwise an
/// XEmbed tray icon on an X11 display.
platform::TrayIconService& DesktopTrayIconService();

/// A StatusNotifierItem on the session bus, or null when there is no bus or no watcher.
std::unique_ptr<platform::TrayIcon> CreateStatusNotifierIcon(platform::TrayIconEvents& events);

/// An XEmbed tray icon, or null without an X11 display.
std::unique_ptr<platform::TrayIcon> CreateXEmbedIcon(platform::TrayIconEvents& events);

/// The folder of the icon and notice pictures (beside the program).
std::string ArtworkDirectory();

/// The icon name of animation frame 0-3 (frame 0 is the normal icon); the file is the name
/// plus ".png" in the artwork folder.
std::string TrayFrameName(int frame);

}  // namespace zv::desktop
