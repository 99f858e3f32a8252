#include "host/window/window_class.h"

// Kept apart: the X11 headers define macros (None, Bool, Status) that clash with our names.
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace zv::host {

std::string WindowClassOf(GtkWidget* window) {
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    if (gdkWindow == nullptr || !GDK_IS_X11_WINDOW(gdkWindow)) {
        return {};
    }
    XClassHint hint{};
    std::string text;
    if (XGetClassHint(GDK_WINDOW_XDISPLAY(gdkWindow), GDK_WINDOW_XID(gdkWindow), &hint) != 0) {
        text = std::string(hint.res_name) + "," + hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return text;
}

}  // namespace zv::host
