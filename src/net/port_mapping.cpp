#include "net/port_mapping.h"

#include <cstdio>

namespace zv::net {

void MapServerPort(uint16_t port, platform::UpnpGateway& gateway, const std::atomic<bool>& stop) {
    if (stop.load() || !gateway.Discover(kDiscoveryDelayMs) || stop.load()) {
        return;
    }
    const bool found = gateway.SelectGateway();
    char portText[16];
    std::snprintf(portText, sizeof portText, "%u", static_cast<unsigned>(port));
    if (!found || stop.load()) {
        return;
    }
    gateway.AddPortMapping({portText, portText, "TCP", "ZV"});
}

void MapServerPortOnGateway(uint16_t port, const std::atomic<bool>& stop) {
    // The client is the worker's own: a worker its owner stopped waiting for touches nothing else.
    auto gateway = platform::MakeUpnpGateway();
    MapServerPort(port, *gateway, stop);
}

}  // namespace zv::net
