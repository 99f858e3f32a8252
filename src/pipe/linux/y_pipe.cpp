/*
 * Linux side of YPipe, built on Unix stream sockets in the runtime directory. A server calls
 * CreateServer to bind and listen, then alternates WaitForClient and Close. Each accepted
 * connection lives in handle_, while listener_ stays open until destruction. A client calls Open,
 * which connects with the optional timeout. Write and Read loop over send and recv, retrying on
 * EINTR.
 */
#include "pipe/y_pipe.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/paths.h"

namespace zv::pipe {
namespace {

// Names that differ only beyond the first 80 characters map to the same socket path.
constexpr size_t kMaxShortName = 80;

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, so a path exactly as long as sun_path is
    // rejected.
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    // Copies the NUL as well.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void SetSocketTimeout(int fd, unsigned milliseconds) {
    // Example: 2500 ms becomes 2 s plus 500000 µs.
    const timeval limit{.tv_sec = static_cast<time_t>(milliseconds / 1000),
                        .tv_usec = static_cast<suseconds_t>(milliseconds % 1000) * 1000};
    // The setsockopt results are ignored, so a failed limit leaves the socket waiting as long as
    // it takes.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// Connects to the socket at `path`; a non-zero timeout bounds the connect (a server whose
// queue is full) and every later read and write on the connection.
int Connect(const std::string& path, unsigned timeoutMs = 0) {
    sockaddr_un address{};
    if (!FillAddress(path, address)) {
        // Gives Open a definite errno to copy into lastError.
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (timeoutMs != 0) {
        SetSocketTimeout(fd, timeoutMs);
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // errno is saved across close so the caller sees connect's error.
        const int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

}  // namespace

YPipe::~YPipe() {
    Close();
    // Only a server that bound the socket removes its file.
    if (listener_ >= 0) {
        close(listener_);
        unlink(listenerPath_.c_str());
    }
}

std::string YPipe::FullName(const std::string& shortName) {
    return platform::RuntimeDirectory() + shortName.substr(0, kMaxShortName);
}

bool YPipe::CreateServer(const std::string& name, size_t outBufferSize, size_t inBufferSize) {
    if (isOpen != 0) {
        return false;
    }
    // Already listening: true without rebinding, whatever name is passed, so the server loop can
    // call this before every WaitForClient.
    if (listener_ >= 0) {
        return true;
    }
    const std::string path = FullName(name);
    sockaddr_un address{};
    if (!FillAddress(path, address)) {
        return false;
    }
    // A socket file nobody answers on is left over from a server that died: replace it. A live
    // server keeps its name.
    const int probe = Connect(path);
    if (probe >= 0) {
        close(probe);
        return false;
    }
    // Refused means a socket file exists with no listener behind it; other errors such as a
    // missing file leave nothing to remove.
    if (errno == ECONNREFUSED) {
        unlink(path.c_str());
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // The umask keeps group and other bits off the file bind creates; chmod then sets 0600
    // explicitly. listen allows a backlog of 64.
    const mode_t oldMask = umask(077);
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    umask(oldMask);
    if (!bound || chmod(path.c_str(), 0600) != 0 || listen(fd, 64) != 0) {
        close(fd);
        return false;
    }
    const int out = static_cast<int>(outBufferSize);
    const int in = static_cast<int>(inBufferSize);
    // Buffer sizes are set on the listening socket, and failures are ignored.
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &out, sizeof out);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &in, sizeof in);
    listener_ = fd;
    listenerPath_ = path;
    return true;
}

bool YPipe::WaitForClient() {
    // Already connected: reports success without accepting another client.
    if (handle_ >= 0) {
        isOpen = 1;
        return true;
    }
    if (listener_ < 0) {
        isOpen = 0;
        return false;
    }
    int fd = -1;
    do {
        // Retried only on EINTR; any other failure leaves handle_ at -1 and isOpen at 0.
        fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    handle_ = fd;
    isOpen = fd >= 0 ? 1 : 0;
    return isOpen != 0;
}

bool YPipe::Open(const std::string& name, uint32_t) {
    // Any earlier connection is closed first; the access value is not used.
    Close();
    const int fd = Connect(FullName(name), timeoutMs_);
    if (fd < 0) {
        lastError = static_cast<uint32_t>(errno);
        isOpen = 0;
        return false;
    }
    handle_ = fd;
    isOpen = 1;
    return true;
}

size_t YPipe::Write(const void* data, size_t count, bool all) {
    if (handle_ < 0) {
        return 0;
    }
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    do {
        // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE to the
        // process.
        const ssize_t n = send(handle_, bytes + done, count - done, MSG_NOSIGNAL);
        // `continue` jumps to the loop condition, so with `all` false an interrupted send returns
        // 0 instead of retrying.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A zero or failed send stops the loop; the caller compares the bytes returned with count.
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    } while (all && done < count);
    return done;
}

size_t YPipe::Read(void* buffer, size_t count, bool all) {
    if (handle_ < 0) {
        return 0;
    }
    auto* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    do {
        const ssize_t n = recv(handle_, bytes + done, count - done, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // A failed recv discards bytes already read in earlier passes.
            return 0;
        }
        if (n == 0) {
            // The peer closed its side: returns what arrived so far.
            break;
        }
        done += static_cast<size_t>(n);
    } while (all && done < count);
    return done;
}

void YPipe::Close() {
    if (handle_ >= 0) {
        // shutdown ends both directions even if another descriptor of this socket exists.
        shutdown(handle_, SHUT_RDWR);
        close(handle_);
        handle_ = -1;
    }
    isOpen = 0;
}

}  // namespace zv::pipe
