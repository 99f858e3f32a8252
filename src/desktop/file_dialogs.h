#pragma once

#include "platform/file_dialog.h"

namespace zv::desktop {

/// The toolkit's native file choosers (through the desktop portal where one runs).
platform::FileDialogService& GtkFileDialogService();

}  // namespace zv::desktop
