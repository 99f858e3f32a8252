#include "desktop/services.h"

#include "desktop/message_box.h"

namespace zv::desktop {

void InstallServices() {
    platform::ServiceSeam<platform::MessageBoxService>::Install(&GtkMessageBoxService());
}

}  // namespace zv::desktop
