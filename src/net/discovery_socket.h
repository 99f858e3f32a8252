#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zv::net {

/// One datagram that arrived, with its sender (IPv4 address in host order).
struct ReceivedDatagram {
    std::vector<uint8_t> bytes;
    uint32_t address = 0;
    uint16_t port = 0;
};

/// The UDP socket of LAN discovery: bound to every local address on one port with address
/// reuse, so that several programs on one host all hear the broadcasts; allowed to broadcast,
/// with a time-to-live of 1 so that nothing it sends is ever routed off the local network.
class DiscoverySocket {
public:
    /// Opens and binds the socket; ok() tells whether that worked.
    explicit DiscoverySocket(uint16_t port);
    ~DiscoverySocket();
    DiscoverySocket(const DiscoverySocket&) = delete;
    DiscoverySocket& operator=(const DiscoverySocket&) = delete;

    /// True when the socket is bound.
    bool ok() const { return fd_ >= 0 && wake_ >= 0; }
    /// Why the socket could not be opened ("" when it could).
    const std::string& error() const { return error_; }
    /// The port the socket is bound to.
    uint16_t port() const { return port_; }

    /// Sends the bytes to an IPv4 address (host order) on a port; false when that failed.
    bool SendTo(uint32_t address, uint16_t port, std::span<const uint8_t> bytes);
    /// Waits up to timeout for a datagram; nullopt on time-out, on Wake, or for a datagram
    /// longer than any discovery datagram can be.
    std::optional<ReceivedDatagram> Receive(std::chrono::milliseconds timeout);
    /// Makes a waiting Receive return at once; callable from any thread.
    void Wake();

private:
    int fd_ = -1;
    int wake_ = -1;  // an eventfd that Wake signals
    uint16_t port_ = 0;
    std::string error_;
};

/// The broadcast address (host order) of each IPv4 interface that is up and can broadcast,
/// loopback excepted; the loopback broadcast 127.255.255.255 when there is no such interface,
/// so that two programs on a host without a network still find each other.
std::vector<uint32_t> BroadcastAddresses();

/// An IPv4 address in host order as "a.b.c.d".
std::string DottedAddress(uint32_t address);

}  // namespace zv::net
