#pragma once

#include <cairo.h>
#include <gdk/gdk.h>

namespace zv::screen {

/// Side of a toolbar button picture.
inline constexpr int kIconSize = 20;

/// Draws the picture of toolbar button `index` into a kIconSize square at the origin.
void DrawToolbarIcon(cairo_t* cr, int index);
/// The tool's own cursor: a thin cross with an open centre.
GdkCursor* NewToolCursor(GdkDisplay* display);

}  // namespace zv::screen
