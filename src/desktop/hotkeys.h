#pragma once

#include "platform/hotkeys.h"

namespace zv::desktop {

/// Hotkeys as key grabs on the X11 root window (each grabbed with and without Num Lock and
/// Caps Lock); on any other display every registration fails.
platform::HotkeyService& X11HotkeyService();

}  // namespace zv::desktop
