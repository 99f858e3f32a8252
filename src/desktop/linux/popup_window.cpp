// A notice window: the background picture gives its size and shape (white pixels are cut
// out), the text sits centred on one line with an ellipsis, the seconds count down once a
// second, and a click runs the notice's action and closes it.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "desktop/popup.h"
#include "desktop/tray_icon.h"

namespace zv::desktop {
namespace {

// Gap between the notice and the right edge of the work area, in pixels.
constexpr int kRightMargin = 10;
// Space kept free to the left and right of the text, in pixels.
constexpr int kTextMargin = 12;
// The countdown step: one second per tick.
constexpr guint kTickMs = 1000;
constexpr const char* kFont = "Microsoft YaHei, Noto Sans CJK SC, Sans 10";

// One notice on screen; it owns itself and is freed when its window is destroyed.
class NoticeWindow {
public:
    explicit NoticeWindow(platform::PopupNotice notice) : notice_(std::move(notice)) {}

    // The timer is removed only while it still runs; OnTick clears timer_ before destroying, so a
    // source that is already ending is not removed a second time.
    ~NoticeWindow() {
        if (timer_ != 0) {
            g_source_remove(timer_);
        }
        if (background_ != nullptr) {
            g_object_unref(background_);
        }
    }

    NoticeWindow(const NoticeWindow&) = delete;
    NoticeWindow& operator=(const NoticeWindow&) = delete;

    // Builds and shows the window; ownership passes to the window. False when the picture is
    // missing (nothing is shown).
    static bool Open(std::unique_ptr<NoticeWindow> self) {
        NoticeWindow& notice = *self;
        // The picture file is chosen by number, so background 2 reads notice-2.png from the
        // artwork folder.
        const std::string file =
            ArtworkDirectory() + "notice-" + std::to_string(notice.notice_.background) + ".png";
        notice.background_ = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
        if (notice.background_ == nullptr) {
            // Returning here destroys self, so the unused notice is freed along with it.
            return false;
        }
        const int width = gdk_pixbuf_get_width(notice.background_);
        const int height = gdk_pixbuf_get_height(notice.background_);
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        notice.window_ = window;
        gtk_window_set_title(GTK_WINDOW(window), "zv notice");
        gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
        gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
        gtk_window_set_skip_pager_hint(GTK_WINDOW(window), TRUE);
        // The notice never takes focus, so typing in the active window is not interrupted.
        gtk_window_set_accept_focus(GTK_WINDOW(window), FALSE);
        gtk_window_set_focus_on_map(GTK_WINDOW(window), FALSE);
        gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_NOTIFICATION);
        gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
        // The window is exactly as large as the picture and cannot be resized.
        gtk_widget_set_size_request(window, width, height);
        gtk_widget_set_app_paintable(window, TRUE);
        gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK);

        // If no monitor is found, the area stays zero-sized.
        GdkRectangle area{0, 0, 0, 0};
        GdkDisplay* display = gtk_widget_get_display(window);
        GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
        if (monitor == nullptr) {
            monitor = gdk_display_get_monitor(display, 0);
        }
        if (monitor != nullptr) {
            gdk_monitor_get_workarea(monitor, &area);
        }
        // The notice goes to the bottom-right corner of the work area: for a 1920x1040 area at 0,0
        // and a 300x120 picture, the window goes to 1610,920.
        gtk_window_move(GTK_WINDOW(window), area.x + area.width - width - kRightMargin,
                        area.y + area.height - height);

        // From here the GTK window owns the notice. Every callback gets the raw pointer, and the
        // destroy handler deletes it exactly once, whether a click, the timeout or any other
        // destruction ends the window.
        NoticeWindow* raw = self.release();  // the window's "destroy" frees it
        g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                             std::unique_ptr<NoticeWindow> owned(static_cast<NoticeWindow*>(data));
                         }),
                         raw);
        g_signal_connect(window, "draw", G_CALLBACK(&NoticeWindow::OnDraw), raw);
        g_signal_connect(window, "button-press-event", G_CALLBACK(&NoticeWindow::OnClick), raw);
        gtk_widget_realize(window);
        raw->Shape();
        raw->timer_ = g_timeout_add(kTickMs, &NoticeWindow::OnTick, raw);
        gtk_widget_show(window);
        return true;
    }

private:
    platform::PopupNotice notice_;
    GtkWidget* window_ = nullptr;
    GdkPixbuf* background_ = nullptr;
    guint timer_ = 0;

    // The window's region: every pixel of the picture that is not pure white.
    void Shape() {
        const int width = gdk_pixbuf_get_width(background_);
        const int height = gdk_pixbuf_get_height(background_);
        const int channels = gdk_pixbuf_get_n_channels(background_);
        const int stride = gdk_pixbuf_get_rowstride(background_);
        const guchar* pixels = gdk_pixbuf_read_pixels(background_);
        cairo_region_t* region = cairo_region_create();
        for (int y = 0; y < height; ++y) {
            // Rows are stride bytes apart, which can be more than width times channels.
            const guchar* row = pixels + static_cast<ptrdiff_t>(y) * stride;
            int start = -1;
            // x runs one past the last pixel so that a run reaching the row's end is still closed;
            // keep is false there before any pixel is read.
            for (int x = 0; x <= width; ++x) {
                const guchar* p = row + static_cast<ptrdiff_t>(x) * channels;
                // Only the first three channels are tested and alpha is ignored. A row white,
                // dark, dark, white gives the run x 1..2, added as a 2x1 rectangle at x 1.
                const bool keep = x < width && !(p[0] == 255 && p[1] == 255 && p[2] == 255);
                if (keep && start < 0) {
                    start = x;
                } else if (!keep && start >= 0) {
                    const cairo_rectangle_int_t run{start, y, x - start, 1};
                    cairo_region_union_rectangle(region, &run);
                    start = -1;
                }
            }
        }
        gtk_widget_shape_combine_region(window_, region);
        cairo_region_destroy(region);
    }

    static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
        auto* self = static_cast<NoticeWindow*>(data);
        gdk_cairo_set_source_pixbuf(cr, self->background_, 0, 0);
        cairo_paint(cr);
        const int width = gtk_widget_get_allocated_width(widget);
        const int height = gtk_widget_get_allocated_height(widget);
        PangoLayout* layout = gtk_widget_create_pango_layout(widget, nullptr);
        PangoFontDescription* font = pango_font_description_from_string(kFont);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        // Plain text on one line: markup stays visible and line breaks do not break the line.
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        pango_layout_set_text(layout, self->notice_.text.c_str(), -1);
        // The text is laid out within the window width less both margins, so 300 px gives 276 px;
        // longer text ends in an ellipsis.
        pango_layout_set_width(layout, (width - 2 * kTextMargin) * PANGO_SCALE);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        int textWidth = 0;
        int textHeight = 0;
        pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
        cairo_set_source_rgb(cr, 0, 0, 0);
        // The text is centred vertically: a 120 px window and 20 px of text put its top at 50.
        cairo_move_to(cr, kTextMargin, (height - textHeight) / 2.0);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        return TRUE;
    }

    static gboolean OnClick(GtkWidget* widget, GdkEventButton*, gpointer data) {
        auto* self = static_cast<NoticeWindow*>(data);
        // Copied first, because destroying the window deletes self and notice_ with it.
        std::function<void()> click = self->notice_.click;
        gtk_widget_destroy(widget);  // frees self
        if (click) {
            click();
        }
        return TRUE;
    }

    static gboolean OnTick(gpointer data) {
        auto* self = static_cast<NoticeWindow*>(data);
        // With seconds at 5, the first four ticks count down to 1 and the fifth closes the notice;
        // a starting value of 0 or less closes it on the first tick.
        if (--self->notice_.seconds > 0) {
            return G_SOURCE_CONTINUE;
        }
        self->timer_ = 0;
        gtk_widget_destroy(self->window_);  // frees self
        return G_SOURCE_REMOVE;
    }
};

class DesktopPopups final : public platform::PopupService {
public:
    // With no display nothing is shown. A display other than X11 gets a desktop notification,
    // because a window of our own cannot be placed there; on X11 the shaped window is used.
    bool Show(platform::PopupNotice notice) override {
        GdkDisplay* display = gdk_display_get_default();
        if (display == nullptr) {
            return false;
        }
        if (!GDK_IS_X11_DISPLAY(display)) {
            return ShowNotificationNotice(std::move(notice));
        }
        return NoticeWindow::Open(std::make_unique<NoticeWindow>(std::move(notice)));
    }
};

}  // namespace

platform::PopupService& DesktopPopupService() {
    static DesktopPopups service;
    return service;
}

}  // namespace zv::desktop
