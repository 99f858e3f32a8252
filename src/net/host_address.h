#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_sources.h"

namespace zv::net {

/// One own IPv4 address with its mask, octet by octet.
struct AddressEntry {
    std::array<int, 4> address{};
    std::array<int, 4> mask{};
};

/// The address entries of the adapters: VMware adapters skipped, entries whose first address
/// octet is 0 or whose last mask octet is 255 left out.
std::vector<AddressEntry> ListLocalAddresses(const std::vector<platform::AdapterRecord>& adapters);

/// "a.b.c.d;" per entry whose first octet is 1 to 239, or "a.b.c.d-m.m.m.m;" with masks.
std::string FormatAddressList(const std::vector<AddressEntry>& entries, bool withMasks);

/// A dotted address as a 32-bit number (first octet most significant); nullopt when the text
/// is not one. Numbers are read in automatic base; the last one is OR-ed in unchecked.
std::optional<uint32_t> ParseDottedAddress(std::string_view text);

/// True when the address text parses and lies in the network of one of the entries.
bool IsInLocalNetwork(std::string_view text, const std::vector<AddressEntry>& entries);

/// 2 when first < second, 1 when higher, 0 when equal, -1 when either does not parse.
int CompareAddresses(std::string_view first, std::string_view second);

/// The first entry of a ";"-terminated list ("addr;" or "addr-mask;") lying on one of the
/// entries' networks; entries of 6 characters or fewer are skipped. nullopt when none.
std::optional<std::string> FindAddressInNetworks(std::string_view list,
                                                 const std::vector<AddressEntry>& entries);

/// 0 without entries; -1 when the first is link-local (169.254/255.255) or starts with 0; else 1.
int NormalAddressState(const std::vector<AddressEntry>& entries);

}  // namespace zv::net
