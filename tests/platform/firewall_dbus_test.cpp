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
#include "testing/private_bus.h"
#include "testing/temp_dir.h"

namespace zv::platform {
namespace {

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
    FakeFirewalld(const std::string& address, std::set<std::string> refused)
        : refused_(std::move(refused)) {
        std::promise<bool> ready;
        auto started = ready.get_future();
        thread_ = std::thread([this, address, &ready] { Serve(address, ready); });
        ok_ = started.get();
    }
    ~FakeFirewalld() {
        {
            std::lock_guard lock(mutex_);
            if (loop_ != nullptr) {
                g_main_loop_quit(loop_);
            }
        }
        thread_.join();
    }
    bool ok() const { return ok_; }
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    void Serve(const std::string& address, std::promise<bool>& ready) {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        bool ok = connection != nullptr && node != nullptr;
        static const GDBusInterfaceVTable kVTable = {
            &FakeFirewalld::Dispatch, nullptr, nullptr, {}};
        const std::pair<const char*, int> objects[] = {
            {"/org/fedoraproject/FirewallD1", 0},
            {"/org/fedoraproject/FirewallD1", 1},
            {"/org/fedoraproject/FirewallD1/config", 2},
            {"/org/fedoraproject/FirewallD1/config/zone/7", 3},
        };
        for (const auto& [path, index] : objects) {
            ok = ok && g_dbus_connection_register_object(connection, path, node->interfaces[index],
                                                         &kVTable, this, nullptr, nullptr) != 0;
        }
        if (ok) {
            GVariant* reply = g_dbus_connection_call_sync(
                connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", "org.fedoraproject.FirewallD1", 4u),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            ok = reply != nullptr;
            if (reply != nullptr) {
                g_variant_unref(reply);
            }
        }
        GMainLoop* loop = g_main_loop_new(context, FALSE);
        {
            std::lock_guard lock(mutex_);
            loop_ = loop;
        }
        ready.set_value(ok);
        if (ok) {
            g_main_loop_run(loop);
        }
        {
            std::lock_guard lock(mutex_);
            loop_ = nullptr;
        }
        g_main_loop_unref(loop);
        if (connection != nullptr) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        if (node != nullptr) {
            g_dbus_node_info_unref(node);
        }
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    static void Dispatch(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface,
                         const gchar* method, GVariant* parameters,
                         GDBusMethodInvocation* invocation, gpointer self) {
        static_cast<FakeFirewalld*>(self)->Handle(path, interface, method, parameters, invocation);
    }

    void Handle(const std::string& path, const std::string& interface, const std::string& method,
                GVariant* parameters, GDBusMethodInvocation* invocation) {
        gchar* args = g_variant_print(parameters, FALSE);
        std::string call = path + " " + interface + "." + method + args;
        g_free(args);
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
        if (method == "getDefaultZone") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", "public"));
        } else if (method == "getZoneByName") {
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(o)", "/org/fedoraproject/FirewallD1/config/zone/7"));
        } else {
            const gchar* port = nullptr;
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
                g_dbus_method_invocation_return_value(invocation, nullptr);
            } else {
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", "public"));
            }
        }
    }

    std::set<std::string> refused_;
    std::set<std::string> added_;
    std::mutex mutex_;
    std::vector<std::string> calls_;
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
    bool ok_ = false;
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
        gchar* daemon = g_find_program_in_path("dbus-daemon");
        if (daemon == nullptr) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        g_free(daemon);
        bus_ = std::make_unique<testing::PrivateBus>();
        systemBus_ = std::make_unique<ScopedSystemBus>(bus_->address());
    }
    std::unique_ptr<testing::PrivateBus> bus_;
    std::unique_ptr<ScopedSystemBus> systemBus_;
};

TEST_F(FirewalldTest, BusWithoutFirewalldOpensNothing) {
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
    EXPECT_EQ(firewalld.Calls(), expected);

    // Opening it again meets ALREADY_ENABLED at both steps: still a success.
    EXPECT_TRUE(Firewall().OpenTcpPort(8689, "zv port1"));
    EXPECT_EQ(firewalld.Calls().size(), 2 * expected.size());
}

TEST_F(FirewalldTest, RefusedPortIsAFailureAndNotStored) {
    FakeFirewalld firewalld(bus_->address(), {"8685"});
    ASSERT_TRUE(firewalld.ok());
    EXPECT_FALSE(Firewall().OpenTcpPort(8685, "zv port7"));
    EXPECT_EQ(firewalld.Calls().size(), 1u) << "no permanent rule after the runtime one failed";
}

}  // namespace
}  // namespace zv::platform
