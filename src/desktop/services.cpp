/*
 * Connects each desktop implementation to its platform service seam, so portable code reaches the
 * GTK, X11 and notification services only through those seams.
 */
#include "desktop/services.h"

#include "desktop/desktop_pictures.h"
#include "desktop/file_dialogs.h"
#include "desktop/hotkeys.h"
#include "desktop/message_box.h"
#include "desktop/popup.h"
#include "desktop/tray_icon.h"
#include "desktop/window_list.h"

namespace zv::desktop {

// Must run before any of these services is used; the window list installed is the X11 one in every
// session.
void InstallServices() {
    platform::ServiceSeam<platform::MessageBoxService>::Install(&GtkMessageBoxService());
    platform::ServiceSeam<platform::DesktopPictures>::Install(&GtkDesktopPictures());
    platform::ServiceSeam<platform::TrayIconService>::Install(&DesktopTrayIconService());
    platform::ServiceSeam<platform::HotkeyService>::Install(&DesktopHotkeyService());
    platform::ServiceSeam<platform::PopupService>::Install(&DesktopPopupService());
    platform::ServiceSeam<platform::FileDialogService>::Install(&GtkFileDialogService());
    platform::ServiceSeam<platform::WindowListService>::Install(&X11WindowListService());
}

}  // namespace zv::desktop
