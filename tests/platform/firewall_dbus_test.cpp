/*
 * Runs Firewall::OpenTcpPort against a fake firewall service on a private D-Bus daemon, with the
 * system-bus address variable pointing at that daemon. The fixture skips each test when
 * dbus-daemon is not installed. The fake answers the methods named in the introspection data and
 * records every call. The tests then compare the exact sequence: a runtime addPort, a default-zone
 * lookup, resolving that zone's configuration object, and a permanent addPort there.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/firewall.h"
#include "testing/bus_stand_in.h"
#include "testing/private_bus.h"
#include "testing/temp_dir.h"

namespace zv::platform {
namespace {

// Declares the four interfaces the fake serves, with the argument signatures that the expected
// call strings below show.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.fedoraproject.FirewallD1">
    <method name="getDefaultZone"><arg type="s" direction="out"/></method>
  </interface>
  <interface name="org.fedoraproject.FirewallD1.zone">
    <method name="addPort">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="i" direction="in"/>
      <arg type="s" direction="out"/>
    </method>
  </interface>
  <interface name="org.fedoraproject.FirewallD1.config">
    <method name="getZoneByName">
      <arg type="s" direction="in"/><arg type="o" direction="out"/>
    </method>
  </interface>
  <interface name="org.fedoraproject.FirewallD1.config.zone">
    <method name="addPort"><arg type="s" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>)";

// A stand-in for firewalld on the private bus: records every call; ports listed in refused are
// refused at once, ports added twice get firewalld's ALREADY_ENABLED error.
class FakeFirewalld {
public:
    // The root path is registered twice because the expected calls reach it on both the main
    // interface and the zone interface.
    FakeFirewalld(const std::string& address, std::set<std::string> refused)
        : refused_(std::move(refused)),
          service_(address, kIntrospection, "org.fedoraproject.FirewallD1",
                   {{"/org/fedoraproject/FirewallD1", 0},
                    {"/org/fedoraproject/FirewallD1", 1},
                    {"/org/fedoraproject/FirewallD1/config", 2},
                    {"/org/fedoraproject/FirewallD1/config/zone/7", 3}},
                   [this](const testing::BusStandIn::Call& call, GVariant* parameters,
                          GDBusMethodInvocation* invocation) {
                       Handle(call.interface, call.method, parameters, invocation);
                   }) {}
    bool ok() const { return service_.ok(); }
    std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        for (const auto& call : service_.Calls()) {
            calls.push_back(call.path + " " + call.interface + "." + call.method + call.arguments);
        }
        return calls;
    }

private:
    void Handle(const std::string& interface, const std::string& method, GVariant* parameters,
                GDBusMethodInvocation* invocation) {
        // The lookups always answer the zone 'public' and the configuration object zone/7, which
        // is where the permanent addPort is expected.
        if (method == "getDefaultZone") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", "public"));
        } else if (method == "getZoneByName") {
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(o)", "/org/fedoraproject/FirewallD1/config/zone/7"));
        } else {
            const gchar* port = nullptr;
            // The runtime addPort('', '8689', 'tcp', 0) has the port at index 1, while the
            // permanent addPort('8689', 'tcp') has it at index 0.
            g_variant_get_child(parameters, interface.ends_with(".config.zone") ? 0 : 1, "&s",
                                &port);
            if (refused_.count(port) != 0) {
                g_dbus_method_invocation_return_dbus_error(
                    invocation, "org.fedoraproject.FirewallD1.Exception", "NOT_AUTHORIZED");
            } else if (!added_.insert(interface + port).second) {
                g_dbus_method_invocation_return_dbus_error(
                    invocation, "org.fedoraproject.FirewallD1.Exception",
                    ("ALREADY_ENABLED: '" + std::string(port) + ":tcp' already in 'public'")
                        .c_str());
            } else if (interface.ends_with(".config.zone")) {
                // The permanent addPort returns nothing, while the runtime one returns the zone
                // name.
                g_dbus_method_invocation_return_value(invocation, nullptr);
            } else {
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", "public"));
            }
        }
    }

    std::set<std::string> refused_;
    std::set<std::string> added_;  // touched only on the stand-in's thread
    testing::BusStandIn service_;
};

// Points the system bus at an address for the lifetime of the object.
class ScopedSystemBus {
public:
    explicit ScopedSystemBus(const std::string& address) {
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    }
    ~ScopedSystemBus() { unsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }
};

class FirewalldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the presence of the program matters, so the newly allocated path is freed at once.
        gchar* daemon = g_find_program_in_path("dbus-daemon");
        if (daemon == nullptr) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        g_free(daemon);
        bus_ = std::make_unique<testing::PrivateBus>();
        systemBus_ = std::make_unique<ScopedSystemBus>(bus_->address());
    }
    // Members are destroyed in reverse order, so the address variable is unset before the private
    // bus goes away.
    std::unique_ptr<testing::PrivateBus> bus_;
    std::unique_ptr<ScopedSystemBus> systemBus_;
};

TEST_F(FirewalldTest, BusWithoutFirewalldOpensNothing) {
    // Nothing answers on the bus, so the port is reported as not opened.
    EXPECT_FALSE(Firewall().OpenTcpPort(8689, "zv port1"));
}

TEST_F(FirewalldTest, PortIsOpenedAtOnceAndPermanentlyInTheDefaultZone) {
    FakeFirewalld firewalld(bus_->address(), {});
    ASSERT_TRUE(firewalld.ok());
    EXPECT_TRUE(Firewall().OpenTcpPort(8689, "zv port1"));
    const std::vector<std::string> expected = {
        "/org/fedoraproject/FirewallD1 org.fedoraproject.FirewallD1.zone.addPort('', '8689', "
        "'tcp', 0)",
        "/org/fedoraproject/FirewallD1 org.fedoraproject.FirewallD1.getDefaultZone()",
        "/org/fedoraproject/FirewallD1/config "
        "org.fedoraproject.FirewallD1.config.getZoneByName('public',)",
        "/org/fedoraproject/FirewallD1/config/zone/7 "
        "org.fedoraproject.FirewallD1.config.zone.addPort('8689', 'tcp')",
    };
    // The order shows that the runtime rule comes first and the permanent rule only after the zone
    // has been resolved.
    EXPECT_EQ(firewalld.Calls(), expected);

    // Opening it again meets ALREADY_ENABLED at both steps: still a success.
    EXPECT_TRUE(Firewall().OpenTcpPort(8689, "zv port1"));
    // The repeat makes the same four calls again, with both addPort calls meeting ALREADY_ENABLED,
    // so the count doubles to eight.
    EXPECT_EQ(firewalld.Calls().size(), 2 * expected.size());
}

TEST_F(FirewalldTest, RefusedPortIsAFailureAndNotStored) {
    FakeFirewalld firewalld(bus_->address(), {"8685"});
    ASSERT_TRUE(firewalld.ok());
    EXPECT_FALSE(Firewall().OpenTcpPort(8685, "zv port7"));
    // The refused runtime addPort is the only recorded call, so even the default-zone lookup is
    // never reached.
    EXPECT_EQ(firewalld.Calls().size(), 1u) << "no permanent rule after the runtime one failed";
}

}  // namespace
}  // namespace zv::platform
