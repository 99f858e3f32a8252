#pragma once

// zv's desktop presence wired to the main window: what a hotkey press does, and releasing the
// hotkeys when the quit rule hides into the tray.

#include "host/window/main_window.h"

namespace zv::host {

/// Sets the hotkey handler (toggle the window, start the screen or web tool) and the window's
/// unregisterHotkeys hook.
void InstallPresenceHooks(MainWindowHooks& hooks);

}  // namespace zv::host
