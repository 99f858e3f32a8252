/*
 * Draws the capture tool's toolbar pictures and builds its cursor with cairo. DrawToolbarIcon
 * strokes one button's shape into a 20-pixel square with a shared pen, wrapped in save and restore
 * so the caller's cairo state is left as it was. NewToolCursor paints a cross into an offscreen
 * ARGB surface and hands it to GDK as a cursor whose hot spot is the cross's centre.
 */
#include "screen/artwork.h"

#include <cmath>

#include "screen/logic/editor.h"

namespace zv::screen {
namespace {

// Strokes an arc of radius 5 around (10,12), then a V head at its open end. For pointsLeft, dir is
// 1 and the head sits at x = 10 - 5 = 5, the arc's left end; otherwise dir is -1 and it sits at x
// = 15. The head runs from tipX±3 at y 9 down to the tip at y 13, so it points downward.
void CurvedArrow(cairo_t* cr, bool pointsLeft) {
    const double dir = pointsLeft ? 1 : -1;
    const double cx = 10;
    cairo_new_path(cr);
    if (pointsLeft) {
        // With y pointing down, increasing angles turn clockwise: the arc runs from the left end
        // over the top and right side to 0.6π below the centre, leaving the left end free for the
        // head.
        cairo_arc(cr, cx, 12, 5, -M_PI, 0.6 * M_PI);
    } else {
        // The mirror image: from the right end, anticlockwise over the top and left side, to 0.4π
        // below the centre.
        cairo_arc_negative(cr, cx, 12, 5, 0, 0.4 * M_PI);
    }
    cairo_stroke(cr);
    const double tipX = cx - 5 * dir;
    cairo_move_to(cr, tipX - 3, 9);
    cairo_line_to(cr, tipX, 13);
    cairo_line_to(cr, tipX + 3, 9);
    cairo_stroke(cr);
}

}  // namespace

// An index that no case matches draws nothing. The half-pixel coordinates centre thin lines on
// pixel rows.
void DrawToolbarIcon(cairo_t* cr, int index) {
    cairo_save(cr);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgb(cr, 0.2, 0.25, 0.3);
    switch (index) {
        case kUndo:
            CurvedArrow(cr, true);
            break;
        case kRedo:
            CurvedArrow(cr, false);
            break;
        case kCopyQuit:  // a tick
            cairo_set_source_rgb(cr, 0.1, 0.55, 0.2);
            cairo_set_line_width(cr, 2.4);
            cairo_move_to(cr, 4, 10);
            cairo_line_to(cr, 8.5, 15);
            cairo_line_to(cr, 16, 5);
            cairo_stroke(cr);
            break;
        case kSave:  // a disk
            cairo_rectangle(cr, 3.5, 3.5, 13, 13);
            cairo_stroke(cr);
            cairo_rectangle(cr, 6.5, 3.5, 7, 4);
            cairo_fill(cr);
            cairo_rectangle(cr, 6.5, 11, 7, 5);
            cairo_stroke(cr);
            break;
        case kQuit:  // a cross
            cairo_set_source_rgb(cr, 0.75, 0.15, 0.1);
            cairo_set_line_width(cr, 2.2);
            cairo_move_to(cr, 5, 5);
            cairo_line_to(cr, 15, 15);
            cairo_move_to(cr, 15, 5);
            cairo_line_to(cr, 5, 15);
            cairo_stroke(cr);
            break;
        case kArrowTool:
            cairo_move_to(cr, 4, 16);
            cairo_line_to(cr, 16, 4);
            cairo_move_to(cr, 9, 4);
            cairo_line_to(cr, 16, 4);
            cairo_line_to(cr, 16, 11);
            cairo_stroke(cr);
            break;
        case kTextTool:  // a letter A
            cairo_move_to(cr, 4, 17);
            cairo_line_to(cr, 10, 3);
            cairo_line_to(cr, 16, 17);
            cairo_move_to(cr, 6.5, 12);
            cairo_line_to(cr, 13.5, 12);
            cairo_stroke(cr);
            break;
        case kEllipseTool:
            // The inner save and restore limit the scale to building the path: a unit circle
            // becomes an ellipse with radii 7.5 and 5.5 around (10,10), and the stroke after
            // restore uses the unscaled 1.6 width, so the outline is not stretched.
            cairo_save(cr);
            cairo_translate(cr, 10, 10);
            cairo_scale(cr, 7.5, 5.5);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_stroke(cr);
            break;
        case kRectangleTool:
            cairo_rectangle(cr, 3.5, 5.5, 13, 9);
            cairo_stroke(cr);
            break;
        default:
            break;
    }
    cairo_restore(cr);
}

// Returns a new cursor that the caller releases; its hot spot is (15,15) on a 32-pixel square.
GdkCursor* NewToolCursor(GdkDisplay* display) {
    constexpr int size = 32;
    constexpr int centre = 15;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    // Without antialiasing the lines land on whole pixels instead of blurring across two.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // A white outline under a dark cross, so it shows on any picture.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass draws 3-wide translucent white, the second 1-wide blue over the same
        // paths, giving each arm a light border.
        cairo_set_line_width(cr, pass == 0 ? 3 : 1);
        if (pass == 0) {
            cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        } else {
            cairo_set_source_rgb(cr, 0.05, 0.3, 0.6);
        }
        // Each arm is two segments with a gap around the centre: from 2 to 12 and from 19 to 30,
        // on row and column 15.5, so the pixel under the hot spot stays uncovered.
        for (auto [from, to] : {std::pair{2, centre - 3}, std::pair{centre + 4, size - 2}}) {
            cairo_move_to(cr, from, centre + 0.5);
            cairo_line_to(cr, to, centre + 0.5);
            cairo_move_to(cr, centre + 0.5, from);
            cairo_line_to(cr, centre + 0.5, to);
        }
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    GdkCursor* cursor = gdk_cursor_new_from_surface(display, surface, centre, centre);
    cairo_surface_destroy(surface);
    return cursor;
}

}  // namespace zv::screen
