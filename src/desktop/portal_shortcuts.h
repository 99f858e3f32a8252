#pragma once

// Global shortcuts through the desktop portal (org.freedesktop.portal.GlobalShortcuts), for
// sessions where the program cannot grab keys itself (Wayland).

#include <gio/gio.h>

#include <functional>
#include <map>
#include <string>

#include "platform/hotkeys.h"

namespace zv::desktop {

/// The portal's trigger text of a hotkey ("CTRL+ALT+b", "LOGO+s"), or "" for a key it cannot
/// name.
std::string PortalTrigger(unsigned windowsModifiers, unsigned virtualKey);

/// Hotkeys bound in one portal session on the given bus. Every change binds the whole set
/// again; a registration succeeds when the portal reports the shortcut as bound.
class PortalHotkeys final : public platform::HotkeyService {
public:
    /// Uses `bus` (a reference is taken); nothing is asked before the first registration.
    explicit PortalHotkeys(GDBusConnection* bus);
    ~PortalHotkeys() override;
    PortalHotkeys(const PortalHotkeys&) = delete;
    PortalHotkeys& operator=(const PortalHotkeys&) = delete;

    /// True when the portal on the bus offers global shortcuts.
    bool Offered();

    bool Register(int id, unsigned modifiers, unsigned virtualKey) override;
    bool Unregister(int id) override;
    void SetHandler(std::function<void(int id)> handler) override { handler_ = std::move(handler); }

private:
    GDBusConnection* bus_;
    std::string session_;
    std::map<int, std::string> triggers_;
    std::function<void(int)> handler_;
    guint activated_ = 0;
    int tokens_ = 0;

    bool EnsureSession();
    bool BindAll(std::map<int, std::string>& bound);
    GVariant* Request(const char* method, GVariant* parameters, const std::string& token);
    static void OnActivated(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                            const gchar*, GVariant* parameters, gpointer self);
};

}  // namespace zv::desktop
