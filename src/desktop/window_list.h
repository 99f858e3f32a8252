#pragma once

#include "platform/window_list.h"

namespace zv::desktop {

/// The X11 window list: the window manager's client list (_NET_CLIENT_LIST, else the root's
/// children), class from WM_CLASS, title from _NET_WM_NAME or WM_NAME; raising through the
/// _NET_ACTIVE_WINDOW request. Each call opens its own display connection, so any thread may
/// use it.
platform::WindowListService& X11WindowListService();

}  // namespace zv::desktop
