/*
 * Ends the session, reboots or powers off through the logind D-Bus interface. Shutdown opens a
 * private connection to the system bus and lets Request choose one login-manager call from the
 * flags. The connection is closed afterwards whatever the outcome. Every call goes through
 * CallLogin, which blocks for up to ten seconds and writes a debug line with the method name and
 * error text when it fails.
 */
#include "platform/power.h"

#include <unistd.h>

#include "base/debug_output.h"
#include "platform/linux/glib_ptr.h"

namespace zv::platform {
namespace {

// Bus name, object path and manager interface of the login service.
constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

// One call to the login manager; the reply, or null with a debug line naming the step.
GVariantPtr CallLogin(GDBusConnection* bus, const char* path, const char* interface,
                      const char* method, GVariant* parameters) {
    GError* raw = nullptr;
    // The call sinks a floating parameters variant, so callers pass g_variant_new results without
    // freeing them.
    GVariantPtr reply(g_dbus_connection_call_sync(bus, kLogin, path, interface, method, parameters,
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
                                                  &raw));
    // Taking ownership here frees the error on both paths.
    GErrorPtr error(raw);
    if (!reply) {
        base::DebugOutput(std::string(method) + ": " + ErrorText(error));
    }
    return reply;
}

class LoginManagerPower final : public PowerService {
public:
    bool Shutdown(int flags) override {
        // A connection of its own to the system bus named by the environment, closed after.
        GError* raw = nullptr;
        // If the address lookup fails, raw is set and address is null, so no connection is
        // attempted and that error is the one reported.
        GText address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &raw));
        GObjectPtr<GDBusConnection> bus;
        if (address) {
            // A connection of its own, not the shared bus singleton, so closing it later affects
            // no other user of the bus.
            bus.reset(g_dbus_connection_new_for_address_sync(
                address.get(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &raw));
        }
        GErrorPtr error(raw);
        if (!bus) {
            base::DebugOutput("system bus: " + ErrorText(error));
            return false;
        }
        const bool ok = Request(bus.get(), flags);
        // Closed explicitly before the owning pointer drops the last reference.
        g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
        return ok;
    }

private:
    // The login manager's request for the flags: reboot, power off, else ending the session.
    static bool Request(GDBusConnection* bus, int flags) {
        // Reboot takes precedence when several flags are set; FALSE is logind's "interactive"
        // argument.
        if (flags & kExitReboot) {
            return CallLogin(bus, kLoginPath, kManager, "Reboot", g_variant_new("(b)", FALSE)) !=
                   nullptr;
        }
        // Both the shutdown and the power-off flag map to PowerOff.
        if (flags & (kExitShutdown | kExitPowerOff)) {
            return CallLogin(bus, kLoginPath, kManager, "PowerOff", g_variant_new("(b)", FALSE)) !=
                   nullptr;
        }
        // Log off: end this process's session.
        GVariantPtr session = CallLogin(bus, kLoginPath, kManager, "GetSessionByPID",
                                        g_variant_new("(u)", static_cast<guint32>(getpid())));
        if (!session) {
            return false;
        }
        const gchar* sessionPath = nullptr;
        // "&o" borrows the object path from the reply, which session keeps alive until Terminate
        // returns.
        g_variant_get(session.get(), "(&o)", &sessionPath);
        return CallLogin(bus, sessionPath, "org.freedesktop.login1.Session", "Terminate",
                         nullptr) != nullptr;
    }
};

}  // namespace

template <>
PowerService& ServiceSeam<PowerService>::DefaultInstance() {
    static LoginManagerPower instance;
    return instance;
}

}  // namespace zv::platform
