#pragma once

#include "platform/popup_notice.h"

namespace zv::desktop {

/// Notices as small undecorated, always-on-top windows shaped by their background picture at
/// the bottom right of the work area; where the session cannot place a window of its own
/// (Wayland), through the desktop's notification service instead.
platform::PopupService& DesktopPopupService();

/// The notice through org.freedesktop.Notifications: same text, duration and click action;
/// false when the service is not there.
bool ShowNotificationNotice(platform::PopupNotice notice);

}  // namespace zv::desktop
