// YSocket<char> on POSIX sockets: poll() is the readiness wait (it has no descriptor-number
// limit), errno and strerror give the error texts.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "base/debug_output.h"
#include "transfer/y_socket.h"

namespace zv::transfer {
namespace {

constexpr uint32_t kFlagPeerText = 1;

std::string SystemMessage(int code) {
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not be in buffer.
    return strerror_r(code, buffer, sizeof buffer);
}

}  // namespace

// Takes ownership of an already open descriptor; the destructor closes it through Close.
YSocket<char>::YSocket(int handle) : handle_(handle) {}

YSocket<char>::~YSocket() {
    Close();
}

// Returns 1 when the socket is ready, 0 on timeout and -1 on a poll failure. A negative timeout
// waits without limit, so 30 seconds becomes 30000 ms and -1 stays -1. An interrupted poll starts
// again with the full timeout.
int YSocket<char>::Wait(bool forWrite, int timeoutSeconds) const {
    pollfd p{handle_, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    const int ms = timeoutSeconds < 0 ? -1 : timeoutSeconds * 1000;
    for (;;) {
        const int r = ::poll(&p, 1, ms);
        if (r >= 0) {
            return r > 0 ? 1 : 0;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

// Records errno and throws through ThrowLastError. If errno is 0, nothing is thrown and the caller
// gets 0.
size_t YSocket<char>::Fail(std::string_view tag) {
    lastError_ = errno;
    ThrowLastError(tag);
    return 0;
}

// Builds the text as the code, a comma, then the tag with the system message put at its first
// "%s", or added at the end when there is none. For example, code 13 and "Create.no.1:%s" give
// "13,Create.no.1:" followed by the message. The text is kept in errorText_ and thrown as
// SocketError.
void YSocket<char>::ThrowLastError(std::string_view tag) {
    const int code = errno;
    if (code == 0) {
        return;
    }
    lastError_ = code;
    std::string text = std::to_string(code) + ",";
    const std::string message = SystemMessage(code);
    const size_t mark = tag.find("%s");
    if (mark == std::string_view::npos) {
        text.append(tag).append(message);
    } else {
        text.append(tag.substr(0, mark)).append(message).append(tag.substr(mark + 2));
    }
    errorText_ = text;
    throw SocketError(text);
}

// Retries accept4 when it is interrupted. The new descriptor and peer go into target under
// target's close lock, so a concurrent Close on target sees a consistent handle and state. flags_
// is reset so the peer text is built afresh.
bool YSocket<char>::Accept(YSocket& target) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    int fd = -1;
    do {
        fd = ::accept4(handle_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        Fail("Accept.no.1:%s");
        return false;
    }
    std::lock_guard lock(target.closeMutex_);
    target.handle_ = fd;
    target.peerAddress_ = address.sin_addr.s_addr;
    target.peerPort_ = ntohs(address.sin_port);
    target.state_ = kConnected;
    target.flags_ = 0;
    return true;
}

// Both locks are taken together to avoid a lock-order deadlock. The source is left closed with
// handle -1, so its destructor no longer touches the moved descriptor.
void YSocket<char>::Attach(YSocket& source) {
    {
        std::scoped_lock lock(closeMutex_, source.closeMutex_);
        handle_ = source.handle_;
        peerAddress_ = source.peerAddress_;
        peerPort_ = source.peerPort_;
        state_ = source.state_;
        source.state_ = kClosed;
        source.handle_ = -1;
    }
    flags_ &= ~kFlagPeerText;
    PeerAddressText();
}

// Cached: the dotted IPv4 text is built once per peer, until Close or Attach clears kFlagPeerText.
const std::string& YSocket<char>::PeerAddressText() {
    if ((flags_ & kFlagPeerText) == 0) {
        char text[INET_ADDRSTRLEN] = {};
        in_addr address{};
        address.s_addr = peerAddress_;
        ::inet_ntop(AF_INET, &address, text, sizeof text);
        peerText_ = std::string(text).substr(0, 16);
        flags_ |= kFlagPeerText;
    }
    return peerText_;
}

// Shuts a connection down before closing, but not one still in the kCreated state. When close
// fails with anything but EINTR, it returns 0 and leaves the state as it was. Otherwise everything
// is reset and it returns 1.
int YSocket<char>::Close() {
    std::lock_guard lock(closeMutex_);
    if (state_ > kClosed && handle_ >= 0) {
        if (state_ > kCreated) {
            ::shutdown(handle_, SHUT_RDWR);
        }
        if (::close(handle_) != 0 && errno != EINTR) {
            base::DebugOutput("closesocket err");
            return 0;
        }
    }
    flags_ = 0;
    state_ = kClosed;
    handle_ = -1;
    errorText_.clear();
    return 1;
}

// Shuts down without closing, under the same lock as Close. Another thread blocked on this socket
// wakes, and the descriptor number cannot be closed and reused in between.
void YSocket<char>::Interrupt() {
    std::lock_guard lock(closeMutex_);
    if (state_ > kClosed && handle_ >= 0) {
        ::shutdown(handle_, SHUT_RDWR);
    }
}

// Reads in slices of kSocketSliceBytes until n bytes are in. A timeout or failure mid-way returns
// 0 even when some bytes were read. A clean peer close returns the short count.
size_t YSocket<char>::ReadExact(char* buffer, size_t n, int timeoutSeconds) {
    if (n == 0) {
        return 0;
    }
    int ready = Wait(false, timeoutSeconds);
    if (ready < 0) {
        return Fail("JugeTime.no.1");
    }
    if (ready == 0) {
        return 0;
    }
    // After the first slice a pause of more than a second inside the request is a failure.
    const int followUp = timeoutSeconds > 0 ? 1 : timeoutSeconds;
    size_t got = 0;
    for (;;) {
        const size_t want = std::min(n - got, kSocketSliceBytes);
        // Cleared so the check after a zero-byte recv sees only what this call left.
        errno = 0;
        const ssize_t r = ::recv(handle_, buffer + got, want, 0);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail("Read.no.1:");
        }
        if (r == 0) {
            if (errno == 0) {
                return got;  // the peer closed cleanly: a short count
            }
            return Fail("Read.no.2:");
        }
        got += static_cast<size_t>(r);
        if (got >= n) {
            return got;
        }
        ready = Wait(false, followUp);
        if (ready < 0) {
            return Fail("JugeTime.no.1");
        }
        if (ready == 0) {
            return 0;
        }
    }
}

// Returns whatever has arrived: it stops at n bytes, at a peer close, or at a pause of one second.
// Unlike ReadExact, a recv failure is only stored in lastError_ and yields 0 without throwing.
size_t YSocket<char>::ReadAvailable(char* buffer, size_t n, int timeoutSeconds) {
    int ready = Wait(false, timeoutSeconds);
    if (ready < 0) {
        return Fail("JugeTime.no.1");
    }
    if (ready == 0) {
        return 0;
    }
    size_t got = 0;
    for (;;) {
        const size_t want = std::min(n - got, kSocketSliceBytes);
        const ssize_t r = ::recv(handle_, buffer + got, want, 0);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            lastError_ = errno;
            return 0;
        }
        if (r == 0) {
            return got;
        }
        got += static_cast<size_t>(r);
        if (got >= n) {
            return got;
        }
        ready = Wait(false, 1);
        if (ready < 0) {
            return Fail("JugeTime.no.1");
        }
        if (ready == 0) {
            return got;
        }
    }
}

// MSG_NOSIGNAL makes a vanished peer an EPIPE error instead of a signal. After each send the
// socket must become writable again within the timeout, or the call returns 0. It returns n once
// all bytes are sent.
size_t YSocket<char>::WriteAll(const char* data, size_t n, int timeoutSeconds) {
    int ready = Wait(true, timeoutSeconds);
    if (ready < 0) {
        return Fail("JugeTime.no.1");
    }
    if (ready == 0) {
        return 0;
    }
    size_t sent = 0;
    while (sent < n) {
        const size_t want = std::min(n - sent, kSocketSliceBytes);
        const ssize_t r = ::send(handle_, data + sent, want, MSG_NOSIGNAL);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail("Write.no.1: ");
        }
        ready = Wait(true, timeoutSeconds);
        if (ready < 0) {
            return Fail("JugeTime.no.1");
        }
        sent += static_cast<size_t>(r);
        if (ready == 0) {
            return 0;
        }
    }
    return sent;
}

// Reads 2 bytes, then 1 byte at a time, so nothing past the CR LF is taken from the socket. It
// returns the line length including CR LF, or 0 when the line breaks off, times out or reaches
// maxBytes. line then holds what arrived.
size_t YSocket<char>::ReadLine(std::string& line, int timeoutSeconds, size_t maxBytes) {
    line.clear();
    line.resize(1024);
    size_t count = ReadAvailable(line.data(), 2, timeoutSeconds);
    if (count < 2) {
        line.resize(count);
        return 0;
    }
    while (!(line[count - 2] == '\r' && line[count - 1] == '\n')) {
        if (count >= maxBytes) {
            line.resize(count);
            return 0;
        }
        // Grows the buffer by 1024 before it fills, so the next single-byte read always has room.
        if (line.size() - count < 3) {
            line.resize(line.size() + 1024);
        }
        const size_t more = ReadAvailable(line.data() + count, 1, timeoutSeconds);
        if (more == 0) {
            line.resize(count);
            return 0;
        }
        count += more;
    }
    line.resize(count);
    return count;
}

// Returns true on a hang-up, an error or a poll failure, and false when ms pass quietly. The
// remaining time is recomputed after each interruption.
bool YSocket<char>::WaitBroken(int ms) {
    // No read interest: a peer's pending data does not end the wait, only a hang-up or error.
    pollfd p{handle_, 0, 0};
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r > 0) {
            return true;
        }
        if (r < 0 && errno != EINTR) {
            return true;
        }
    }
}

// A half close: the peer sees the end of the reply while this side can still read.
void YSocket<char>::ShutdownSending() {
    std::lock_guard lock(closeMutex_);
    if (state_ == kConnected && handle_ >= 0) {
        ::shutdown(handle_, SHUT_WR);
    }
}

// Reads and discards incoming data until maxBytes have gone, idleMs pass without data, totalMs are
// over, or the peer closes. A final read may take up to one scratch buffer past maxBytes. It
// returns the count discarded.
uint64_t YSocket<char>::Drain(uint64_t maxBytes, int idleMs, int totalMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs);
    char scratch[kSocketSliceBytes * 4];
    uint64_t drained = 0;
    while (drained < maxBytes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd p{handle_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), idleMs)));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            break;  // a pause or a failure: the peer has had its chance to read the reply
        }
        const ssize_t n = ::recv(handle_, scratch, sizeof scratch, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;  // the peer closed (or the connection broke)
        }
        drained += static_cast<uint64_t>(n);
    }
    return drained;
}

// Closes any previous socket first. The new handle is stored before bind, so a failed bind or
// listen still leaves it for Close to release. It listens on all IPv4 interfaces, and failures
// throw through Fail.
void YSocket<char>::Listen(uint16_t port, int backlog) {
    Close();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        Fail("Create.no.1:%s");
        return;
    }
    {
        std::lock_guard lock(closeMutex_);
        handle_ = fd;
        state_ = kCreated;
    }
    // A restarted server must not wait for old connections of the port to time out.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        Fail("Bind.no.1:%s");
        return;
    }
    if (::listen(fd, backlog) != 0) {
        Fail("Listen");
    }
}

// Reports the bound port, which after Listen(0) is the one the system chose; 0 without a handle or
// when getsockname fails.
uint16_t YSocket<char>::LocalPort() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (handle_ < 0 ||
        ::getsockname(handle_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

}  // namespace zv::transfer
