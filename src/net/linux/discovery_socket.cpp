// The discovery socket on POSIX sockets; an eventfd wakes a waiting receive, getifaddrs lists
// the broadcast addresses.
#include "net/discovery_socket.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zv::net {
namespace {

// Larger than any discovery datagram, so a longer one shows up as truncated and is dropped.
constexpr size_t kReceiveBytes = 512;
// The only target returned when no interface offers a broadcast address.
constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFF;

std::string ErrorText(const char* step) {
    return std::string(step) + ": " + std::strerror(errno);
}

}  // namespace

DiscoverySocket::DiscoverySocket(uint16_t port) : port_(port) {
    // Any failing setup step closes the socket, leaving fd_ at -1 and the reason in error_.
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        error_ = ErrorText("socket");
        return;
    }
    const int on = 1;
    const int ttl = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // SO_REUSEADDR lets other sockets bind the same port, SO_BROADCAST permits sending to
    // broadcast addresses, and a TTL of 1 keeps datagrams from crossing a router.
    if (::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
        ::setsockopt(fd_, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl) != 0) {
        error_ = ErrorText("setsockopt");
    } else if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error_ = ErrorText("bind");
    } else {
        // Non-blocking, so the read in Receive drains the counter without ever waiting.
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_ < 0) {
            error_ = ErrorText("eventfd");
        }
    }
    // Only fd_ needs closing here: the eventfd is created last, and only its own failure can
    // follow it.
    if (!error_.empty()) {
        ::close(fd_);
        fd_ = -1;
    }
}

DiscoverySocket::~DiscoverySocket() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (wake_ >= 0) {
        ::close(wake_);
    }
}

bool DiscoverySocket::SendTo(uint32_t address, uint16_t port, std::span<const uint8_t> bytes) {
    if (!ok()) {
        return false;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    ssize_t sent = -1;
    // Retried only on interruption; MSG_DONTWAIT makes a full send buffer fail at once, and a
    // partial send counts as failure.
    do {
        sent = ::sendto(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT,
                        reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(bytes.size());
}

std::optional<ReceivedDatagram> DiscoverySocket::Receive(std::chrono::milliseconds timeout) {
    if (!ok()) {
        return std::nullopt;
    }
    pollfd waits[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    // The wait is held to 0 to 60000 ms so it fits poll's int argument; a negative value would
    // make poll wait forever.
    const int ms = static_cast<int>(std::clamp<int64_t>(timeout.count(), 0, 60000));
    if (::poll(waits, 2, ms) <= 0) {
        return std::nullopt;
    }
    // A wake takes precedence over a pending datagram; reading the eventfd resets its counter, so
    // several Wake calls end only one waiting Receive.
    if ((waits[1].revents & POLLIN) != 0) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t n = ::read(wake_, &count, sizeof count);
        return std::nullopt;
    }
    if ((waits[0].revents & POLLIN) == 0) {
        return std::nullopt;
    }
    ReceivedDatagram datagram;
    datagram.bytes.resize(kReceiveBytes);
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n =
        ::recvfrom(fd_, datagram.bytes.data(), datagram.bytes.size(), MSG_DONTWAIT | MSG_TRUNC,
                   reinterpret_cast<sockaddr*>(&from), &fromLength);
    // With MSG_TRUNC, n is the datagram's real length even when the buffer was smaller, so
    // oversized datagrams and non-IPv4 senders are discarded.
    if (n < 0 || static_cast<size_t>(n) > kReceiveBytes || from.sin_family != AF_INET) {
        return std::nullopt;
    }
    datagram.bytes.resize(static_cast<size_t>(n));
    datagram.address = ntohl(from.sin_addr.s_addr);
    datagram.port = ntohs(from.sin_port);
    return datagram;
}

void DiscoverySocket::Wake() {
    if (wake_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
    }
}

std::vector<uint32_t> BroadcastAddresses() {
    std::vector<uint32_t> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (const ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
            const unsigned flags = item->ifa_flags;
            // Only IPv4 interfaces that are up, can broadcast, are not loopback and have a
            // broadcast address count.
            if (item->ifa_addr == nullptr || item->ifa_addr->sa_family != AF_INET ||
                item->ifa_broadaddr == nullptr || (flags & IFF_UP) == 0 ||
                (flags & IFF_BROADCAST) == 0 || (flags & IFF_LOOPBACK) != 0) {
                continue;
            }
            const uint32_t broadcast =
                ntohl(reinterpret_cast<const sockaddr_in*>(item->ifa_broadaddr)->sin_addr.s_addr);
            // Several interface entries can share one broadcast address; each is listed once, and
            // zero is skipped.
            if (broadcast != 0 && std::find(out.begin(), out.end(), broadcast) == out.end()) {
                out.push_back(broadcast);
            }
        }
        ::freeifaddrs(list);
    }
    if (out.empty()) {
        out.push_back(kLoopbackBroadcast);
    }
    return out;
}

std::string DottedAddress(uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

}  // namespace zv::net
