// The hotkey service of a desktop session: key grabs on an X11 display; elsewhere (Wayland) the
// desktop portal's global shortcuts when the portal offers them; otherwise no hotkeys at all.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <memory>

#include "desktop/hotkeys.h"
#include "desktop/portal_shortcuts.h"

namespace zv::desktop {
namespace {

class DesktopHotkeys final : public platform::HotkeyService {
public:
    // The backend is picked anew on each call; without X11 and without a portal that offers
    // shortcuts, both registering and unregistering fail.
    bool Register(int id, unsigned modifiers, unsigned virtualKey) override {
        platform::HotkeyService* backend = Backend();
        return backend != nullptr && backend->Register(id, modifiers, virtualKey);
    }
    bool Unregister(int id) override {
        platform::HotkeyService* backend = Backend();
        return backend != nullptr && backend->Unregister(id);
    }
    void SetHandler(std::function<void(int)> handler) override {
        // Kept so that a portal found later still receives the handler given before it existed.
        handler_ = handler;
        // Passed to both backends, because the display decides on each call which one is used.
        X11HotkeyService().SetHandler(handler);
        if (portal_) {
            portal_->SetHandler(std::move(handler));
        }
    }

private:
    std::function<void(int)> handler_;
    std::unique_ptr<PortalHotkeys> portal_;
    // Set after the first lookup, so the session bus is asked at most once, even when no portal is
    // found.
    bool portalLooked_ = false;

    platform::HotkeyService* Backend() {
        GdkDisplay* display = gdk_display_get_default();
        if (display != nullptr && GDK_IS_X11_DISPLAY(display)) {
            return &X11HotkeyService();
        }
        if (!portalLooked_) {
            portalLooked_ = true;
            // If the session bus cannot be reached, portal_ stays null and no hotkeys are
            // available.
            if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
                auto portal = std::make_unique<PortalHotkeys>(bus);
                g_object_unref(bus);
                // A portal without global shortcuts is dropped here; only one that offers them is
                // kept.
                if (portal->Offered()) {
                    portal->SetHandler(handler_);
                    portal_ = std::move(portal);
                }
            }
        }
        return portal_.get();
    }
};

}  // namespace

platform::HotkeyService& DesktopHotkeyService() {
    static DesktopHotkeys service;
    return service;
}

}  // namespace zv::desktop
