/*
 * Checks Firewall when the system bus address points at a socket path that does not exist,
 * restoring the earlier address afterwards. Opening any port, port 0 included, then reports
 * failure, while AllowProgram still reports success.
 */
#include "platform/firewall.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace zv::platform {
namespace {

// Points the system bus at an address for the lifetime of the object.
class ScopedSystemBus {
public:
    explicit ScopedSystemBus(const std::string& address) {
        // An existing value is saved for the destructor to put back; without one, the destructor
        // removes the variable.
        if (const char* old = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
            saved_ = old;
        }
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    }
    ~ScopedSystemBus() {
        if (saved_) {
            setenv("DBUS_SYSTEM_BUS_ADDRESS", saved_->c_str(), 1);
        } else {
            unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        }
    }

private:
    std::optional<std::string> saved_;
};

TEST(FirewallTest, WithoutSystemBusNothingIsOpened) {
    ScopedSystemBus bus("unix:path=/nonexistent/zv-test/system_bus_socket");
    EXPECT_FALSE(Firewall().OpenTcpPort(8689, "zv port1"));
    EXPECT_FALSE(Firewall().OpenTcpPort(0, "no port"));
    EXPECT_TRUE(Firewall().AllowProgram("/usr/bin/zv", "ZV")) << "nothing to do is no failure";
}

}  // namespace
}  // namespace zv::platform
