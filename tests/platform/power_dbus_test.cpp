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
#include "testing/bus_stand_in.h"
#include "testing/private_bus.h"

namespace zv::platform {
namespace {

// Declares the two login-manager interfaces the fake serves: power requests that take an
// interactive flag, a session lookup by process id, and session termination.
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

// Serves the login manager's methods on the private bus and records every call.
class FakeLogin {
public:
    // With refuse set, every call, the session lookup included, gets an access-denied error.
    // Otherwise GetSessionByPID answers session _31 and every other method succeeds without a
    // result.
    FakeLogin(const std::string& address, bool refuse)
        : service_(
              address, kIntrospection, "org.freedesktop.login1",
              {{"/org/freedesktop/login1", 0}, {"/org/freedesktop/login1/session/_31", 1}},
              [refuse](const testing::BusStandIn::Call& call, GVariant*,
                       GDBusMethodInvocation* invocation) {
                  if (refuse) {
                      g_dbus_method_invocation_return_dbus_error(
                          invocation, "org.freedesktop.DBus.Error.AccessDenied", "not allowed");
                  } else if (call.method == "GetSessionByPID") {
                      g_dbus_method_invocation_return_value(
                          invocation, g_variant_new("(o)", "/org/freedesktop/login1/session/_31"));
                  } else {
                      g_dbus_method_invocation_return_value(invocation, nullptr);
                  }
              }) {}
    bool ok() const { return service_.ok(); }
    std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        for (const auto& call : service_.Calls()) {
            // Entries read as path, method and the printed arguments, for example
            // "/org/freedesktop/login1 PowerOff(false,)".
            calls.push_back(call.path + " " + call.method + call.arguments);
        }
        return calls;
    }

private:
    testing::BusStandIn service_;
};

TEST(PowerTest, EachShutdownFlagMakesItsLoginManagerRequest) {
    testing::PrivateBus bus;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().c_str(), 1);
    struct Case {
        int flags;
        std::string call;
    };
    // kExitForce does not change the request: PowerOff and Reboot both go out with false.
    // kExitShutdown asks for the same power-off as kExitPowerOff.
    const Case cases[] = {
        {kExitPowerOff | kExitForce, "/org/freedesktop/login1 PowerOff(false,)"},
        {kExitShutdown, "/org/freedesktop/login1 PowerOff(false,)"},
        {kExitReboot | kExitForce, "/org/freedesktop/login1 Reboot(false,)"},
        {kExitLogOff, "/org/freedesktop/login1/session/_31 Terminate()"},
    };
    for (const Case& c : cases) {
        // A fresh fake per case keeps each case's calls apart. The last call is compared because
        // log-off first makes a GetSessionByPID call.
        FakeLogin login(bus.address(), false);
        ASSERT_TRUE(login.ok());
        EXPECT_TRUE(Power().Shutdown(c.flags)) << c.flags;
        ASSERT_FALSE(login.Calls().empty());
        EXPECT_EQ(login.Calls().back(), c.call);
    }
    FakeLogin refusing(bus.address(), true);
    ASSERT_TRUE(refusing.ok());
    // A refused power-off is reported as failure.
    EXPECT_FALSE(Power().Shutdown(kExitPowerOff));
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace
}  // namespace zv::platform
