/*
 * Opens TCP ports through firewalld over the system D-Bus. Each OpenTcpPort call creates its own
 * SystemBus and checks that the firewalld name has an owner. It then adds the port to the default
 * zone of the running configuration, and afterwards to the stored configuration of that zone so it
 * lasts past a restart. Only the runtime step decides the result; the stored step only reports its
 * failure. Program rules have no firewalld counterpart, so they are reported and accepted. The
 * service is the default instance of its ServiceSeam.
 */
#include "platform/firewall.h"

#include "base/debug_output.h"
#include "platform/linux/glib_ptr.h"

namespace zv::platform {
namespace {

constexpr const char* kBusName = "org.fedoraproject.FirewallD1";
constexpr const char* kPath = "/org/fedoraproject/FirewallD1";
constexpr const char* kInterface = "org.fedoraproject.FirewallD1";
constexpr const char* kZoneInterface = "org.fedoraproject.FirewallD1.zone";
constexpr const char* kConfigPath = "/org/fedoraproject/FirewallD1/config";
constexpr const char* kConfigInterface = "org.fedoraproject.FirewallD1.config";
constexpr const char* kConfigZoneInterface = "org.fedoraproject.FirewallD1.config.zone";
// Each blocking call fails with a timeout after ten seconds.
constexpr int kCallTimeoutMs = 10000;

// firewalld refuses to add what is there already; for us that is success.
bool AlreadyThere(const GErrorPtr& error) {
    // The condition is recognised from the error message text; no error at all counts as false.
    return error && std::string(error->message).find("ALREADY_ENABLED") != std::string::npos;
}

// A private connection to the system bus, closed when this object goes (a shared bus
// connection would end the process when the bus goes away).
class SystemBus {
public:
    /// Connects; Connected() tells whether it worked, Problem() why not.
    SystemBus() {
        GError* rawError = nullptr;
        // The bus address is looked up and a new connection opened rather than using the shared
        // bus object. If the lookup fails, its error is what Problem reports.
        GText address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &rawError));
        if (address) {
            connection_.reset(g_dbus_connection_new_for_address_sync(
                address.get(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &rawError));
        }
        // Wrapping the raw error after both steps captures a failure of either one.
        GErrorPtr error(rawError);
        problem_ = connection_ ? "" : "no system bus: " + ErrorText(error);
    }
    ~SystemBus() {
        if (connection_) {
            // The private connection is closed synchronously before the object is freed.
            g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
        }
    }
    SystemBus(const SystemBus&) = delete;
    SystemBus& operator=(const SystemBus&) = delete;

    bool Connected() const { return connection_ != nullptr; }
    const std::string& Problem() const { return problem_; }

    /// Calls a method (consuming a floating parameters value); the reply, or nothing with error.
    GVariantPtr Call(const char* name, const char* path, const char* interface, const char* method,
                     GVariant* parameters, const GVariantType* replyType, GErrorPtr& error) {
        GError* rawError = nullptr;
        // NO_AUTO_START means a service that is not running is not started by the call, and a null
        // replyType accepts any reply.
        GVariantPtr reply(g_dbus_connection_call_sync(
            connection_.get(), name, path, interface, method, parameters, replyType,
            G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &rawError));
        // error is replaced on every call and becomes empty when the call succeeds.
        error.reset(rawError);
        return reply;
    }

    /// True when someone owns the bus name.
    bool HasOwner(const char* name, std::string& problem) {
        GErrorPtr error;
        GVariantPtr reply =
            Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                 "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), error);
        if (!reply) {
            problem = ErrorText(error);
            return false;
        }
        gboolean owned = FALSE;
        g_variant_get(reply.get(), "(b)", &owned);
        // problem is cleared when the name is owned, so callers can report it whenever the result
        // is false.
        problem = owned ? "" : std::string("no owner of ") + name;
        return owned != FALSE;
    }

private:
    GObjectPtr<GDBusConnection> connection_;
    std::string problem_;
};

class FirewalldService final : public FirewallService {
public:
    bool OpenTcpPort(int port, const std::string& name) override {
        // Ports outside 1..65535 are refused before any bus traffic.
        if (port <= 0 || port > 65535) {
            base::DebugOutput("firewall: no such port " + std::to_string(port) + " (" + name + ")");
            return false;
        }
        SystemBus bus;
        if (!Running(bus)) {
            return false;
        }
        const std::string portText = std::to_string(port);
        // At once: the default zone (named ""), for as long as firewalld runs (timeout 0).
        GErrorPtr error;
        GVariantPtr reply =
            bus.Call(kBusName, kPath, kZoneInterface, "addPort",
                     g_variant_new("(sssi)", "", portText.c_str(), "tcp", 0), nullptr, error);
        // A port that is already open counts as done and still goes on to the stored
        // configuration.
        if (!reply && !AlreadyThere(error)) {
            base::DebugOutput("firewall: cannot open port " + portText + " (" + name +
                              "): " + ErrorText(error));
            return false;
        }
        // The permanent step does not affect the return value.
        AddPermanently(bus, portText, name);
        return true;
    }

    bool AllowProgram(const std::string& path, const std::string& name) override {
        base::DebugOutput("firewall: firewalld has no rule for a program; nothing to do for " +
                          path + " (" + name + ")");
        return true;
    }

private:
    static bool Running(SystemBus& bus) {
        // Starting from the connection problem means a failed connection is reported as such;
        // HasOwner replaces the text otherwise.
        std::string problem = bus.Problem();
        if (bus.Connected() && bus.HasOwner(kBusName, problem)) {
            return true;
        }
        base::DebugOutput("firewalld is not running: " + problem);
        return false;
    }

    // The same port in the stored configuration of the default zone, so that it survives a
    // restart; best effort, a failure is only reported.
    static void AddPermanently(SystemBus& bus, const std::string& port, const std::string& name) {
        GErrorPtr error;
        // The default zone is fetched by name and then mapped to its configuration object path.
        // The shared error variable carries the last failing step into the final report.
        GVariantPtr zone = bus.Call(kBusName, kPath, kInterface, "getDefaultZone", nullptr,
                                    G_VARIANT_TYPE("(s)"), error);
        GVariantPtr zonePath;
        if (zone) {
            const gchar* zoneName = nullptr;
            // &s borrows the string inside zone, which stays alive through the next call.
            g_variant_get(zone.get(), "(&s)", &zoneName);
            zonePath = bus.Call(kBusName, kConfigPath, kConfigInterface, "getZoneByName",
                                g_variant_new("(s)", zoneName), G_VARIANT_TYPE("(o)"), error);
        }
        if (zonePath) {
            const gchar* objectPath = nullptr;
            g_variant_get(zonePath.get(), "(&o)", &objectPath);
            GVariantPtr done = bus.Call(kBusName, objectPath, kConfigZoneInterface, "addPort",
                                        g_variant_new("(ss)", port.c_str(), "tcp"), nullptr, error);
            // Whether the port was added now or was already stored, the method returns quietly;
            // any earlier failure falls through to the report.
            if (done || AlreadyThere(error)) {
                return;
            }
        }
        base::DebugOutput("firewall: port " + port + " (" + name +
                          ") is open only until firewalld restarts: " + ErrorText(error));
    }
};

}  // namespace

template <>
FirewallService& ServiceSeam<FirewallService>::DefaultInstance() {
    // A function-local static, built on first use.
    static FirewalldService instance;
    return instance;
}

}  // namespace zv::platform
