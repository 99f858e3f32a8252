#pragma once

#include "platform/hotkeys.h"

namespace zv::desktop {

/// Hotkeys as key grabs on the X11 root window (each grabbed with and without Num Lock and
/// Caps Lock); on any other display every registration fails.
platform::HotkeyService& X11HotkeyService();

/// The session's hotkeys: X11 key grabs on an X11 display, the desktop portal's global
/// shortcuts elsewhere when it offers them, none otherwise.
platform::HotkeyService& DesktopHotkeyService();

}  // namespace zv::desktop
