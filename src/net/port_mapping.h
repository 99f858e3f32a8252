#pragma once

#include <atomic>
#include <cstdint>

#include "platform/upnp_gateway.h"

namespace zv::net {

/// How long the gateway search waits for answers.
inline constexpr int kDiscoveryDelayMs = 20000;

/// Asks the LAN's Internet gateway to forward the TCP port to this host ("ZV"); the result is
/// not checked. Stops between calls once stop is set.
void MapServerPort(uint16_t port, platform::UpnpGateway& gateway, const std::atomic<bool>& stop);

/// MapServerPort through a real UPnP client (the port-mapping worker of the program).
void MapServerPortOnGateway(uint16_t port, const std::atomic<bool>& stop);

}  // namespace zv::net
