#pragma once

#include "platform/service.h"

namespace zv::platform {

/// Shutdown flags with their Windows values.
inline constexpr int kExitLogOff = 0;
inline constexpr int kExitShutdown = 1;
inline constexpr int kExitReboot = 2;
inline constexpr int kExitForce = 4;
inline constexpr int kExitPowerOff = 8;

/// Ends the session or the machine. The default asks the login manager over the system bus;
/// tests always install their own.
class PowerService {
public:
    virtual ~PowerService() = default;
    /// Logs off (flags without shutdown, reboot or power-off bits), reboots or powers off;
    /// false when the login manager refused.
    virtual bool Shutdown(int flags) = 0;
};

/// The power service in use.
inline PowerService& Power() {
    return ServiceSeam<PowerService>::Get();
}

}  // namespace zv::platform
