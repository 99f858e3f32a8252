#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_sources.h"

namespace zv::net {

/// The host identity record. Texts are UTF-8 here, cut so that their GB18030 form fits
/// the record's fixed fields (host and login name 30 bytes, machineId 17, secondId 20, each
/// with its terminating NUL).
struct CXmlHostList {
    virtual ~CXmlHostList() = default;
    std::string hostName;
    std::string loginName;
    std::string machineId;
    std::string secondId;
    std::string fixedAddress;  ///< replaces the enumerated addresses when non-empty
    int versionMajor = 0;
    int versionMinor = 0;
};

/// What a disk serial and model give: the number and the second identifier.
struct DiskIdentifier {
    int64_t number = 0;
    std::string secondId;
};

/// The identifier derived from a disk's serial and model texts.
DiskIdentifier ComputeDiskIdentifier(std::string_view serial, std::string_view model);

/// Facts about the host that the identity is made from.
struct HostFacts {
    std::string hostName;
    std::string loginName;
    std::vector<platform::DiskRecord> disks;
    std::vector<platform::AdapterRecord> adapters;
};

/// Fills the record from the facts once; nothing happens when both names are already set.
void IdentifyHost(CXmlHostList& record, const HostFacts& facts);

/// The text cut so that its GB18030 form takes at most maxBytes bytes (whole characters).
std::string FitCodePageField(std::string_view utf8, size_t maxBytes);

/// The machine identifier as the page sees it: machineId, then "__" and secondId when set.
std::string GuidText(const CXmlHostList& record);

}  // namespace zv::net
