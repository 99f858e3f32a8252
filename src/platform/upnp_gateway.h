#pragma once

#include <memory>
#include <string>

namespace zv::platform {

/// What a port mapping asks of the gateway.
struct PortMappingRequest {
    std::string externalPort;
    std::string internalPort;
    std::string protocol;
    std::string description;
};

/// The UPnP calls a port mapping makes, in the order it makes them.
class UpnpGateway {
public:
    virtual ~UpnpGateway() = default;
    /// Searches the LAN for UPnP devices for at most delayMs; false when none answered.
    virtual bool Discover(int delayMs) = 0;
    /// Picks a valid Internet gateway among the devices found, then frees the device list;
    /// true when a control address was found.
    virtual bool SelectGateway() = 0;
    /// Asks the selected gateway to forward the port to this host's LAN address.
    virtual void AddPortMapping(const PortMappingRequest& request) = 0;
};

/// A gateway client that speaks UPnP on the LAN (miniupnpc); one that finds no device when
/// ZV_TEST_HOOKS is set (the program under test must not search the real LAN).
std::unique_ptr<UpnpGateway> MakeUpnpGateway();

}  // namespace zv::platform
