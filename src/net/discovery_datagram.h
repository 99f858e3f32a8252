#pragma once

// LAN discovery: programs on one network find each other without typed addresses. Each
// program sends small UDP datagrams to the broadcast address of each of its IPv4 networks, on
// one fixed port that every program listens on.
//
// A discovery datagram; numbers are unsigned and big-endian:
//
//   offset  size  field
//   0       4     magic: the bytes "zvLD"
//   4       1     version: 1
//   5       1     kind: 1 hello (here I am; who else is?), 2 here (here I am), 3 bye (leaving)
//   6       2     receive port: the sender's TCP port for messages and files, 1..65535
//   8       4     user id: 1..2147483647
//   12      4     instance: drawn at random when a program starts its discovery, so a program
//                 knows its own datagrams and a restarted program is told apart from the old one
//   16      1     name length n: 0..64
//   17      n     name: UTF-8, no control characters
//
// A version-1 datagram is exactly 17 + n bytes. A later version keeps these fields where they
// are and may append more; a reader of version 1 takes the fields above and ignores the rest.
// Anything else (short, long, another magic, version 0, an unknown kind, port or user id 0, a
// name that is not clean UTF-8) is not a discovery datagram and is dropped.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zv::net {

/// The UDP port every program listens on and sends to.
inline constexpr uint16_t kDiscoveryPort = 8686;
/// The protocol version this program writes.
inline constexpr uint8_t kDiscoveryVersion = 1;
/// The longest name a datagram carries, in bytes.
inline constexpr size_t kDiscoveryNameBytes = 64;
/// The fixed part before the name, in bytes.
inline constexpr size_t kDiscoveryHeadBytes = 17;

/// What a datagram says.
enum class DiscoveryKind : uint8_t { Hello = 1, Here = 2, Bye = 3 };

/// The fields of one datagram.
struct DiscoveryDatagram {
    DiscoveryKind kind = DiscoveryKind::Hello;
    uint16_t port = 0;
    uint32_t userId = 0;
    uint32_t instance = 0;
    std::string name;

    bool operator==(const DiscoveryDatagram&) const = default;
};

/// The bytes of a datagram (version 1). A name longer than the limit is cut at a character
/// boundary; a name that is not UTF-8 is sent empty.
std::vector<uint8_t> EncodeDiscovery(const DiscoveryDatagram& datagram);

/// The datagram in these bytes, or nullopt when they are not one.
std::optional<DiscoveryDatagram> ParseDiscovery(std::span<const uint8_t> bytes);

}  // namespace zv::net
