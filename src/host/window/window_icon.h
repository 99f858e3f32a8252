#pragma once

#include <gtk/gtk.h>

namespace zv::host {

/// Gives a window the program's big and small icons.
void SetWindowIcons(GtkWindow* window);

}  // namespace zv::host
