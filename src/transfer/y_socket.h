#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "transfer/socket_error.h"

namespace zv::transfer {

/// Data moves through a socket in slices of at most this many bytes.
inline constexpr size_t kSocketSliceBytes = 4096;
/// ReadLine gives up on a line longer than this (no real header line comes near it).
inline constexpr size_t kMaxLineBytes = 64 * 1024;
/// Time-out value: wait without limit.
inline constexpr int kWaitForever = -1;

template <typename CharT>
class YSocket;

/// The engine's TCP socket: blocking reads and writes bounded by readiness waits with time-outs
/// in whole seconds (-1 waits without limit, 0 polls), data in slices of kSocketSliceBytes, and
/// failures raised as SocketError. Time-outs are not failures: they make an operation return 0.
///
/// One thread uses an object at a time; the only call another thread may make is Interrupt,
/// which wakes a blocked wait without releasing the descriptor.
template <>
class YSocket<char> {
public:
    /// Socket states.
    enum State : int32_t { kClosed = 0, kCreated = 1, kConnected = 2 };

    /// Takes over a descriptor (-1 for none); state 0.
    explicit YSocket(int handle = -1);
    /// Closes the socket.
    virtual ~YSocket();
    YSocket(const YSocket&) = delete;
    YSocket& operator=(const YSocket&) = delete;

    /// Waits without time-out for a connection on this listening socket and puts it into target
    /// (state 2, flags 0). Raises "Accept.no.1:%s" on failure.
    virtual bool Accept(YSocket& target);
    /// Takes over the descriptor, peer address and state of source, which then closes nothing;
    /// fills the peer address text.
    virtual void Attach(YSocket& source);

    /// Shuts a connected socket down, closes it and clears the state; 1, or 0 when closing failed.
    int Close();
    /// Wakes a wait blocked on this socket from another thread (the owner still closes it).
    void Interrupt();

    /// Reads exactly n bytes: n, or 0 on time-out, or a short count when the peer closed.
    size_t ReadExact(char* buffer, size_t n, int timeoutSeconds);
    /// Reads up to n bytes, ending at the first pause of a second; the count.
    size_t ReadAvailable(char* buffer, size_t n, int timeoutSeconds);
    /// Writes all n bytes: n, or 0 on time-out.
    size_t WriteAll(const char* data, size_t n, int timeoutSeconds);
    /// Writes a text; see WriteAll.
    size_t WriteAll(std::string_view text, int timeoutSeconds) {
        return WriteAll(text.data(), text.size(), timeoutSeconds);
    }
    /// Reads one line ending in CR LF into line: its length with the CR LF, or 0 when no complete
    /// line arrived (also when it grows beyond maxBytes).
    size_t ReadLine(std::string& line, int timeoutSeconds, size_t maxBytes = kMaxLineBytes);

    /// Waits up to ms milliseconds without reading; true as soon as the connection is broken or
    /// shut down (by the peer's reset or by Interrupt), false when the time passed quietly.
    bool WaitBroken(int ms);
    /// Ends the sending side: the peer reads end of data after what was written.
    void ShutdownSending();
    /// Reads and throws away what the peer still sends, until it closes, pauses for idleMs, or
    /// totalMs or maxBytes are used up; the bytes thrown away. Lets a reply written before an
    /// unread body reach the peer instead of being lost to the reset an unread close sends.
    uint64_t Drain(uint64_t maxBytes, int idleMs, int totalMs);

    /// Raises SocketError for the calling thread's last error (errno) with the tag; returns
    /// quietly when errno is 0. A "%s" in the tag takes the system's message, else it follows.
    void ThrowLastError(std::string_view tag);

    /// Creates a TCP socket listening on all local addresses at port (0 = any free port) with
    /// the backlog; state 1. Raises "Create.no.1:%s", "Bind.no.1:%s" or "Listen".
    void Listen(uint16_t port, int backlog);
    /// The local port of the socket (0 when none).
    uint16_t LocalPort() const;

    /// The peer's IPv4 address in network byte order (0 when none).
    uint32_t PeerAddress() const { return peerAddress_; }
    /// The peer's dotted address, filled on first use.
    const std::string& PeerAddressText();
    /// The state.
    State state() const { return state_; }
    /// The descriptor (-1 for none).
    int handle() const { return handle_; }
    /// The error code recorded by the last failure.
    int lastError() const { return lastError_; }
    /// The text of the last raised error (empty when none).
    const std::string& errorText() const { return errorText_; }

private:
    // 1 ready, 0 time-out, -1 failure (errno set).
    int Wait(bool forWrite, int timeoutSeconds) const;
    size_t Fail(std::string_view tag);

    int handle_ = -1;
    State state_ = kClosed;
    uint32_t peerAddress_ = 0;  // IPv4 address, network byte order
    uint16_t peerPort_ = 0;     // host byte order
    int lastError_ = 0;
    std::string peerText_;
    std::string errorText_;
    uint32_t flags_ = 0;
    std::mutex closeMutex_;  // Close against Interrupt from another thread
};

}  // namespace zv::transfer
