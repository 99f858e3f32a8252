#include "desktop/services.h"

#include "desktop/desktop_pictures.h"
#include "desktop/hotkeys.h"
#include "desktop/message_box.h"
#include "desktop/popup.h"
#include "desktop/tray_icon.h"

namespace zv::desktop {

void InstallServices() {
    platform::ServiceSeam<platform::MessageBoxService>::Install(&GtkMessageBoxService());
    platform::ServiceSeam<platform::DesktopPictures>::Install(&GtkDesktopPictures());
    platform::ServiceSeam<platform::TrayIconService>::Install(&DesktopTrayIconService());
    platform::ServiceSeam<platform::HotkeyService>::Install(&DesktopHotkeyService());
    platform::ServiceSeam<platform::PopupService>::Install(&DesktopPopupService());
}

}  // namespace zv::desktop
