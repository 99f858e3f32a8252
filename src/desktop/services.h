#pragma once

// The desktop services (GTK) reach the portable code through the platform's service seams; a
// program with a desktop installs them once at start-up, before anything may use them.

namespace zv::desktop {

/// Installs every desktop implementation through its seam (message boxes, clipboard and screen
/// pictures, tray icon, hotkeys, notices, file choosers, the window list).
void InstallServices();

}  // namespace zv::desktop
