#pragma once

#include "platform/desktop_pictures.h"

namespace zv::desktop {

/// The desktop's clipboard (GTK) and screen (X11 root window, or the screenshot portal).
platform::DesktopPictures& GtkDesktopPictures();

}  // namespace zv::desktop
