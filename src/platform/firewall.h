#pragma once

#include <string>

#include "platform/service.h"

namespace zv::platform {

/// Lets traffic for the program through the host firewall: firewalld over D-Bus when it runs,
/// otherwise nothing but a debug line.
class FirewallService {
public:
    virtual ~FirewallService() = default;
    /// Opens a TCP port permanently and at once; name labels it in diagnostics.
    virtual bool OpenTcpPort(int port, const std::string& name) = 0;
    /// Allows a program (firewalld has no per-program rule: a debug line says so).
    virtual bool AllowProgram(const std::string& path, const std::string& name) = 0;
};

inline FirewallService& Firewall() {
    return ServiceSeam<FirewallService>::Get();
}

}  // namespace zv::platform
