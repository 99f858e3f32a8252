// The power service against a login manager stand-in on a private bus that takes the place of
// the system bus: which request each shutdown flag makes, and a refusal reported as failure.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/power.h"
#include "testing/private_bus.h"

namespace zv::platform {
namespace {

constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="PowerOff"><arg type="b" direction="in"/></method>
    <method name="Reboot"><arg type="b" direction="in"/></method>
    <method name="GetSessionByPID"><arg type="u" direction="in"/><arg type="o" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.login1.Session">
    <method name="Terminate"/>
  </interface>
</node>)";

// Serves the login manager's methods on its own thread and records every call.
class FakeLogin {
public:
    FakeLogin(const std::string& address, bool refuse) : refuse_(refuse) {
        std::promise<bool> ready;
        auto started = ready.get_future();
        thread_ = std::thread([this, address, &ready] { Serve(address, ready); });
        ok_ = started.get();
    }
    ~FakeLogin() {
        {
            std::lock_guard lock(mutex_);
            if (loop_ != nullptr)
                g_main_loop_quit(loop_);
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
        static const GDBusInterfaceVTable kVTable = {&FakeLogin::Dispatch, nullptr, nullptr, {}};
        bool ok = connection != nullptr && node != nullptr &&
                  g_dbus_connection_register_object(connection, "/org/freedesktop/login1",
                                                    node->interfaces[0], &kVTable, this, nullptr,
                                                    nullptr) != 0 &&
                  g_dbus_connection_register_object(
                      connection, "/org/freedesktop/login1/session/_31", node->interfaces[1],
                      &kVTable, this, nullptr, nullptr) != 0;
        if (ok) {
            GVariant* reply = g_dbus_connection_call_sync(
                connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", "org.freedesktop.login1", 4u),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            ok = reply != nullptr;
            if (reply != nullptr)
                g_variant_unref(reply);
        }
        GMainLoop* loop = g_main_loop_new(context, FALSE);
        {
            std::lock_guard lock(mutex_);
            loop_ = loop;
        }
        ready.set_value(ok);
        if (ok)
            g_main_loop_run(loop);
        {
            std::lock_guard lock(mutex_);
            loop_ = nullptr;
        }
        g_main_loop_unref(loop);
        if (connection != nullptr) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        if (node != nullptr)
            g_dbus_node_info_unref(node);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    static void Dispatch(GDBusConnection*, const gchar*, const gchar* path, const gchar*,
                         const gchar* method, GVariant* parameters,
                         GDBusMethodInvocation* invocation, gpointer self) {
        auto* fake = static_cast<FakeLogin*>(self);
        gchar* args = g_variant_print(parameters, FALSE);
        {
            std::lock_guard lock(fake->mutex_);
            fake->calls_.push_back(std::string(path) + " " + method + args);
        }
        g_free(args);
        if (fake->refuse_) {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.DBus.Error.AccessDenied", "not allowed");
        } else if (std::string(method) == "GetSessionByPID") {
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(o)", "/org/freedesktop/login1/session/_31"));
        } else {
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }

    bool refuse_;
    bool ok_ = false;
    std::mutex mutex_;
    GMainLoop* loop_ = nullptr;
    std::vector<std::string> calls_;
    std::thread thread_;
};

TEST(PowerTest, EachShutdownFlagMakesItsLoginManagerRequest) {
    testing::PrivateBus bus;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().c_str(), 1);
    struct Case {
        int flags;
        std::string call;
    };
    const Case cases[] = {
        {kExitPowerOff | kExitForce, "/org/freedesktop/login1 PowerOff(false,)"},
        {kExitShutdown, "/org/freedesktop/login1 PowerOff(false,)"},
        {kExitReboot | kExitForce, "/org/freedesktop/login1 Reboot(false,)"},
        {kExitLogOff, "/org/freedesktop/login1/session/_31 Terminate()"},
    };
    for (const Case& c : cases) {
        FakeLogin login(bus.address(), false);
        ASSERT_TRUE(login.ok());
        EXPECT_TRUE(Power().Shutdown(c.flags)) << c.flags;
        ASSERT_FALSE(login.Calls().empty());
        EXPECT_EQ(login.Calls().back(), c.call);
    }
    FakeLogin refusing(bus.address(), true);
    ASSERT_TRUE(refusing.ok());
    EXPECT_FALSE(Power().Shutdown(kExitPowerOff));
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace
}  // namespace zv::platform
