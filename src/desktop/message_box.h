#pragma once

#include "platform/message_box.h"

namespace zv::desktop {

/// The desktop's message box: a modal GTK dialog kept above other windows, or the platform's text
/// on standard error when there is no display.
platform::MessageBoxService& GtkMessageBoxService();

}  // namespace zv::desktop
