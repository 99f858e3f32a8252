#include "desktop/services.h"

#include "desktop/desktop_pictures.h"
#include "desktop/message_box.h"

namespace zv::desktop {

void InstallServices() {
    platform::ServiceSeam<platform::MessageBoxService>::Install(&GtkMessageBoxService());
    platform::ServiceSeam<platform::DesktopPictures>::Install(&GtkDesktopPictures());
}

}  // namespace zv::desktop
