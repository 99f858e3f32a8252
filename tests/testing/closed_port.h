#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zv::testing {

/// A loopback port that refuses connections: bound, never listening, held for the test.
class ClosedPort {
public:
    ClosedPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            return;  // port() stays 0, which no test can mistake for a refusing port
        }
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~ClosedPort() { close(fd_); }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    /// The port number.
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

}  // namespace zv::testing
