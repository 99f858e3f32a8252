#pragma once

#include <cstdint>
#include <string>

namespace zv::transfer {

/// Tries to listen on the port the way the receive server does, and lets it go again; 0 when
/// that worked, else the system's error code (EADDRINUSE, EACCES, ...).
int TryListen(uint16_t port);

/// Why the receive server cannot listen on the port, in the user's words: "端口 8686 已被占用"
/// and the like; error is the system's error code of the failed listen.
std::string PortProblemText(int port, int error);

}  // namespace zv::transfer
