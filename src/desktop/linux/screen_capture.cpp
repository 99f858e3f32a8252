/*
 * Captures the whole screen as a GdkPixbuf, or null on failure. Under X11 it copies the root
 * window directly. Under Wayland, detected by the display's class name, it asks the Screenshot
 * portal non-interactively, runs a private main loop until the Response signal or a 60 s timeout
 * quits it, then loads the file named by the returned URI and deletes it. PortalWait is the state
 * both callbacks share with CaptureThroughPortal.
 */
#include "desktop/screen_capture.h"

#include <gdk/gdk.h>
#include <gio/gio.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <string>

namespace zv::desktop {
namespace {

// The answer of one portal request.
struct PortalWait {
    // Created and run by CaptureThroughPortal; whichever callback comes first quits it.
    GMainLoop* loop = nullptr;
    // Stays empty unless the portal answered with success and a uri, which leaves the capture
    // null.
    std::string uri;
    bool timedOut = false;
};

void OnPortalResponse(GDBusConnection*, const char*, const char*, const char*, const char*,
                      GVariant* parameters, gpointer data) {
    auto* wait = static_cast<PortalWait*>(data);
    guint32 response = 2;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &response, &results);
    const char* uri = nullptr;
    // A refused or cancelled request leaves uri empty.
    if (response == 0 && g_variant_lookup(results, "uri", "&s", &uri)) {
        wait->uri = uri;
    }
    g_variant_unref(results);
    g_main_loop_quit(wait->loop);
}

gboolean OnPortalTimeout(gpointer data) {
    auto* wait = static_cast<PortalWait*>(data);
    wait->timedOut = true;
    g_main_loop_quit(wait->loop);
    // One-shot source, so CaptureThroughPortal removes it only when it did not fire.
    return G_SOURCE_REMOVE;
}

// The desktop portal takes the screenshot and names the file it wrote; the file is read and
// removed again.
GdkPixbuf* CaptureThroughPortal() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        std::fprintf(stderr, "zvScreen: no session bus: %s\n", error->message);
        g_error_free(error);
        return nullptr;
    }
    // The request object's path is known in advance from our bus name and a token, so the
    // answer cannot arrive before we listen for it.
    std::string sender = g_dbus_connection_get_unique_name(bus) + 1;
    // Same form the portal uses for request paths, e.g. ":1.42" becomes "1_42".
    for (char& c : sender) {
        if (c == '.') {
            c = '_';
        }
    }
    // A random suffix keeps the token distinct between captures.
    const std::string token = "zvScreen" + std::to_string(g_random_int());
    const std::string requestPath =
        "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    PortalWait wait;
    wait.loop = g_main_loop_new(nullptr, FALSE);
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus, "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Request", "Response",
        requestPath.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NO_MATCH_RULE, OnPortalResponse, &wait,
        nullptr);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    // Non-interactive, so the portal is asked not to show an area-picking dialog.
    g_variant_builder_add(&options, "{sv}", "interactive", g_variant_new_boolean(FALSE));
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.freedesktop.portal.Screenshot", "Screenshot", g_variant_new("(sa{sv})", "", &options),
        G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    GdkPixbuf* picture = nullptr;
    if (!reply) {
        std::fprintf(stderr, "zvScreen: the screenshot portal refused: %s\n", error->message);
        g_error_free(error);
    } else {
        g_variant_unref(reply);
        // The user may have to confirm; give them a minute.
        const guint timeout = g_timeout_add_seconds(60, OnPortalTimeout, &wait);
        // The loop was made on the default context, so other sources there are dispatched while
        // waiting.
        g_main_loop_run(wait.loop);
        if (!wait.timedOut) {
            // An unfired timeout still points at the stack-local wait and must be removed before
            // return.
            g_source_remove(timeout);
        }
        if (!wait.uri.empty()) {
            gchar* path = g_filename_from_uri(wait.uri.c_str(), nullptr, nullptr);
            if (path) {
                // The file is unlinked even when loading fails; loading errors are not reported.
                picture = gdk_pixbuf_new_from_file(path, nullptr);
                g_unlink(path);
                g_free(path);
            }
        }
    }
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    g_main_loop_unref(wait.loop);
    g_object_unref(bus);
    return picture;
}

}  // namespace

GdkPixbuf* CaptureScreen() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) {
        return nullptr;
    }
    if (g_str_has_prefix(G_OBJECT_TYPE_NAME(display), "GdkWayland")) {
        return CaptureThroughPortal();
    }
    GdkWindow* root = gdk_get_default_root_window();
    const int width = gdk_window_get_width(root);
    const int height = gdk_window_get_height(root);
    return gdk_pixbuf_get_from_window(root, 0, 0, width, height);
}

}  // namespace zv::desktop
