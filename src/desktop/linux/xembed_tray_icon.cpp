// The tray icon in an XEmbed notification area (GtkStatusIcon, which GTK 3 still carries for
// exactly this protocol): frames from the artwork folder, the tip asked for on hover, the menu
// prepared before each showing.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <string>

#include "desktop/tray_icon.h"

// Silences deprecation warnings for the GtkStatusIcon and gtk_menu_popup calls, up to the matching
// end at the bottom of the file.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace zv::desktop {
namespace {

// Object-data key under which each menu item stores its command number, read back when the item is
// activated.
constexpr const char* kCommandKey = "zv-command";

class XEmbedIcon final : public platform::TrayIcon {
public:
    // The tooltip must be enabled for query-tooltip to be emitted; every handler gets this object
    // as data, so it must stay at one address while the icon exists, and copying is deleted.
    explicit XEmbedIcon(platform::TrayIconEvents events)
        : events_(std::move(events)), icon_(gtk_status_icon_new()) {
        SetFrame(0);
        gtk_status_icon_set_title(icon_, "zv");
        gtk_status_icon_set_has_tooltip(icon_, TRUE);
        g_signal_connect(icon_, "activate", G_CALLBACK(&XEmbedIcon::OnActivate), this);
        g_signal_connect(icon_, "popup-menu", G_CALLBACK(&XEmbedIcon::OnPopupMenu), this);
        g_signal_connect(icon_, "query-tooltip", G_CALLBACK(&XEmbedIcon::OnQueryTooltip), this);
        gtk_status_icon_set_visible(icon_, TRUE);
    }

    ~XEmbedIcon() override {
        // Handlers are disconnected first so no signal reaches a half-destroyed object; the unref
        // drops the reference gtk_status_icon_new returned.
        g_signal_handlers_disconnect_by_data(icon_, this);
        gtk_status_icon_set_visible(icon_, FALSE);
        if (menu_ != nullptr) {
            gtk_widget_destroy(menu_);
        }
        g_object_unref(icon_);
    }

    XEmbedIcon(const XEmbedIcon&) = delete;
    XEmbedIcon& operator=(const XEmbedIcon&) = delete;

    void SetTip(std::string_view tip) override { tip_ = std::string(tip); }

    void SetFrame(int frame) override {
        // The picture path is the artwork folder, the frame's name and ".png" joined with no
        // separator added between them.
        const std::string file = ArtworkDirectory() + TrayFrameName(frame) + ".png";
        gtk_status_icon_set_from_file(icon_, file.c_str());
    }

private:
    platform::TrayIconEvents events_;
    GtkStatusIcon* icon_;
    GtkWidget* menu_ = nullptr;
    std::string tip_;

    static void OnActivate(GtkStatusIcon*, gpointer self) {
        auto* icon = static_cast<XEmbedIcon*>(self);
        if (icon->events_.activate) {
            icon->events_.activate();
        }
    }

    static gboolean OnQueryTooltip(GtkStatusIcon*, gint, gint, gboolean, GtkTooltip* tooltip,
                                   gpointer self) {
        auto* icon = static_cast<XEmbedIcon*>(self);
        // The tip is asked for again on every hover, so it follows state that changed since the
        // last one; an empty tip returns FALSE and no tooltip appears.
        if (icon->events_.refreshTip) {
            icon->tip_ = icon->events_.refreshTip();
        }
        if (icon->tip_.empty()) {
            return FALSE;
        }
        gtk_tooltip_set_text(tooltip, icon->tip_.c_str());
        return TRUE;
    }

    static void OnItem(GtkMenuItem* item, gpointer self) {
        auto* icon = static_cast<XEmbedIcon*>(self);
        // The command travels in the pointer value itself through GINT_TO_POINTER, not as
        // allocated memory.
        const int command = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), kCommandKey));
        if (icon->events_.chosen) {
            icon->events_.chosen(command);
        }
    }

    static void OnPopupMenu(GtkStatusIcon* status, guint button, guint time, gpointer self) {
        auto* icon = static_cast<XEmbedIcon*>(self);
        // The menu is rebuilt before each showing, destroying the previous one, so it reflects
        // prepareMenu's current items; without prepareMenu an empty menu pops up.
        if (icon->menu_ != nullptr) {
            gtk_widget_destroy(icon->menu_);
        }
        icon->menu_ = gtk_menu_new();
        const std::vector<platform::TrayMenuItem> items =
            icon->events_.prepareMenu ? icon->events_.prepareMenu()
                                      : std::vector<platform::TrayMenuItem>{};
        for (const platform::TrayMenuItem& entry : items) {
            GtkWidget* item = entry.separator ? gtk_separator_menu_item_new()
                                              : gtk_menu_item_new_with_label(entry.text.c_str());
            // Separators carry no command and no handler.
            if (!entry.separator) {
                g_object_set_data(G_OBJECT(item), kCommandKey, GINT_TO_POINTER(entry.command));
                g_signal_connect(item, "activate", G_CALLBACK(&XEmbedIcon::OnItem), icon);
            }
            gtk_menu_shell_append(GTK_MENU_SHELL(icon->menu_), item);
        }
        gtk_widget_show_all(icon->menu_);
        // Button and time come from the triggering event, and the status icon positions the menu
        // beside itself.
        gtk_menu_popup(GTK_MENU(icon->menu_), nullptr, nullptr, gtk_status_icon_position_menu,
                       status, button, time);
    }
};

}  // namespace

std::unique_ptr<platform::TrayIcon> CreateXEmbedIcon(platform::TrayIconEvents& events) {
    GdkDisplay* display = gdk_display_get_default();
    // Returns null before touching events, so on that path the caller's events are left as they
    // were; on success they are moved out.
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return nullptr;
    }
    return std::make_unique<XEmbedIcon>(std::move(events));
}

}  // namespace zv::desktop

G_GNUC_END_IGNORE_DEPRECATIONS
