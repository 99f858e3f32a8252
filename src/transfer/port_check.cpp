/*
 * Probes a port by listening on it with a socket that closes when it goes out of scope. It also
 * turns a listen error code into a Chinese message for the user.
 */
#include "transfer/port_check.h"

#include <cerrno>

#include "transfer/y_socket.h"

namespace zv::transfer {

int TryListen(uint16_t port) {
    YSocket<char> socket;
    try {
        socket.Listen(port, 1);
    } catch (const SocketError&) {
        // EIO stands in when the throw came without a recorded code.
        return socket.lastError() != 0 ? socket.lastError() : EIO;
    }
    return 0;
}

std::string PortProblemText(int port, int error) {
    const std::string name = "端口 " + std::to_string(port);
    switch (error) {
        case EADDRINUSE:
            return name + " 已被占用";
        case EACCES:
        case EPERM:
            return name + " 需要管理员权限, 请用 1024 以上的端口";
        default:
            return name + " 无法打开 (错误 " + std::to_string(error) + ")";
    }
}

}  // namespace zv::transfer
