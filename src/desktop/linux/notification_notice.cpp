// A notice through the desktop's notification service, for sessions where a window of our own
// cannot be placed: the same text, shown as long, and the same action on a click.
#include <gio/gio.h>

#include <map>
#include <memory>

#include "desktop/popup.h"

namespace zv::desktop {
namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

// The click actions of notices still on screen, by notification id.
class PendingClicks {
public:
    static PendingClicks& Of(GDBusConnection* bus) {
        static PendingClicks clicks(bus);
        return clicks;
    }
    void Add(guint32 id, std::function<void()> click) { clicks_[id] = std::move(click); }

private:
    explicit PendingClicks(GDBusConnection* bus) {
        g_dbus_connection_signal_subscribe(bus, kName, kName, nullptr, kPath, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, &PendingClicks::OnSignal, this,
                                           nullptr);
    }

    static void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                         const gchar* signal, GVariant* parameters, gpointer data) {
        auto* self = static_cast<PendingClicks*>(data);
        guint32 id = 0;
        if (g_strcmp0(signal, "ActionInvoked") == 0) {
            const gchar* action = nullptr;
            g_variant_get(parameters, "(u&s)", &id, &action);
            auto it = self->clicks_.find(id);
            if (it != self->clicks_.end()) {
                std::function<void()> click = std::move(it->second);
                self->clicks_.erase(it);
                if (click) {
                    click();
                }
            }
        } else if (g_strcmp0(signal, "NotificationClosed") == 0) {
            guint32 reason = 0;
            g_variant_get(parameters, "(uu)", &id, &reason);
            self->clicks_.erase(id);
        }
    }

    std::map<guint32, std::function<void()>> clicks_;
};

}  // namespace

bool ShowNotificationNotice(platform::PopupNotice notice) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) {
        return false;
    }
    PendingClicks& clicks = PendingClicks::Of(bus);
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "打开");
    // The body is plain text: markup characters are escaped so they show as written.
    gchar* body = g_markup_escape_text(notice.text.c_str(), -1);
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kName, kPath, kName, "Notify",
        g_variant_new("(susssasa{sv}i)", "zv", 0u, "", "zv", body, &actions, nullptr,
                      notice.seconds * 1000),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    g_free(body);
    g_object_unref(bus);
    if (reply == nullptr) {
        return false;
    }
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    clicks.Add(id, std::move(notice.click));
    return true;
}

}  // namespace zv::desktop
