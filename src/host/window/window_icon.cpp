/*
 * Draws the window icon with cairo at 48 and 16 pixels and gives both to GTK as the window's icon
 * list.
 */
#include "host/window/window_icon.h"

#include <cmath>

namespace zv::host {
namespace {

// The program's icon, drawn rather than shipped: a blue rounded square with a white "Z".
GdkPixbuf* DrawIcon(int size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    // The corner radius is a fifth of the side; the four arcs go clockwise from the top-right
    // corner, and cairo joins each arc to the start of the next with a straight edge.
    const double r = size * 0.2;
    const double s = size;
    cairo_new_sub_path(cr);
    cairo_arc(cr, s - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr, s - r, s - r, r, 0, M_PI / 2);
    cairo_arc(cr, r, s - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.13, 0.45, 0.85);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, size * 0.12);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The Z is one stroked path (top bar, diagonal, bottom bar) inset 28% from each edge; round
    // joins soften its two corners.
    cairo_move_to(cr, s * 0.28, s * 0.28);
    cairo_line_to(cr, s * 0.72, s * 0.28);
    cairo_line_to(cr, s * 0.28, s * 0.72);
    cairo_line_to(cr, s * 0.72, s * 0.72);
    cairo_stroke(cr);
    cairo_destroy(cr);
    // The pixbuf is a new copy of the surface's pixels, so the surface can be freed right after.
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
    cairo_surface_destroy(surface);
    return pixbuf;
}

}  // namespace

void SetWindowIcons(GtkWindow* window) {
    GList* icons = nullptr;
    icons = g_list_append(icons, DrawIcon(48));
    icons = g_list_append(icons, DrawIcon(16));
    gtk_window_set_icon_list(window, icons);
    // gtk_window_set_icon_list takes its own references, so the list and this function's
    // references to both pixbufs are dropped here.
    g_list_free_full(icons, g_object_unref);
}

}  // namespace zv::host
