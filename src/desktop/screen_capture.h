#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace zv::desktop {

/// The whole screen (every monitor, as one picture in screen pixels): the X11 root window, or in
/// a Wayland session the desktop portal's screenshot (the user may have to confirm it). Null
/// when there is no display, the display refuses or the user declines. The caller owns the
/// result.
GdkPixbuf* CaptureScreen();

}  // namespace zv::desktop
