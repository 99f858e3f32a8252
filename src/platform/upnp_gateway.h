#pragma once

#include <memory>
#include <string>

#include "platform/service.h"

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

/// Makes gateway clients; the default one speaks UPnP on the LAN (miniupnpc). Tests and test
/// runs of the program install their own, so that nothing searches the real LAN.
class UpnpGatewayFactory {
public:
    virtual ~UpnpGatewayFactory() = default;
    /// A new client for one port mapping.
    virtual std::unique_ptr<UpnpGateway> Make() = 0;
};

/// A gateway client from the installed factory.
inline std::unique_ptr<UpnpGateway> MakeUpnpGateway() {
    return ServiceSeam<UpnpGatewayFactory>::Get().Make();
}

}  // namespace zv::platform
