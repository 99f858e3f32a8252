#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/service.h"

namespace zv::platform {

/// One network adapter as the system lists it.
struct AdapterRecord {
    std::string description;  ///< interface name and driver
    /// Its IPv4 addresses as dotted texts, each with its mask.
    std::vector<std::pair<std::string, std::string>> addresses;
    std::vector<uint8_t> hardwareAddress;  ///< six bytes, empty when unknown
};

/// One physical disk's identification texts.
struct DiskRecord {
    std::string serial;
    std::string model;
};

/// Where the host's identity and addresses come from.
class HostSourcesService {
public:
    virtual ~HostSourcesService() = default;
    /// The host's network name (UTF-8).
    virtual std::string HostName() = 0;
    /// The logged-on user's name (UTF-8).
    virtual std::string LoginName() = 0;
    /// The adapters in the system's order, each with its IPv4 addresses: those with an address
    /// and network cards without one (loopback and address-less virtual devices left out).
    virtual std::vector<AdapterRecord> Adapters() = 0;
    /// The physical disks in name order, with their serial and model texts.
    virtual std::vector<DiskRecord> Disks() = 0;
    /// 1 on a 64-bit kernel, else 0.
    virtual int Is64System() = 0;
};

/// The host sources in use.
inline HostSourcesService& HostSources() {
    return ServiceSeam<HostSourcesService>::Get();
}

}  // namespace zv::platform
