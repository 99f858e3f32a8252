// LAN discovery datagrams as they arrive from anyone on the network: a datagram that parses
// must hold what the format allows, and writing it again must give bytes that parse to the
// same fields (version 1 exactly the bytes when the input was version 1).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "base/encoding.h"
#include "net/discovery_datagram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const auto datagram = zv::net::ParseDiscovery(bytes);
    if (!datagram) {
        return 0;
    }
    if (datagram->port == 0 || datagram->userId == 0 || datagram->userId > 2147483647u ||
        datagram->name.size() > zv::net::kDiscoveryNameBytes ||
        !zv::base::IsValidUtf8(datagram->name)) {
        std::abort();
    }
    const auto again = zv::net::EncodeDiscovery(*datagram);
    if (zv::net::ParseDiscovery(again) != datagram) {
        std::abort();
    }
    if (data[4] == zv::net::kDiscoveryVersion &&
        (again.size() != size || !std::equal(again.begin(), again.end(), data))) {
        std::abort();
    }
    return 0;
}
