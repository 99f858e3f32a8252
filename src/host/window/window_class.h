#pragma once

#include <gtk/gtk.h>

#include <string>

namespace zv::host {

/// The X11 class hint of a realized window as "name,class"; empty when there is none.
std::string WindowClassOf(GtkWidget* window);

}  // namespace zv::host
