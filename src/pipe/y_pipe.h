#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zv::pipe {

/// A local pipe endpoint, client or server. A pipe is a Unix stream socket named by the pipe's
/// short name in the user's private runtime folder; the socket is the user's alone (0600).
/// A server keeps its listening socket for the object's lifetime and serves one connected
/// client at a time: Close ends the connection, the next WaitForClient takes the next client.
class YPipe {
public:
    YPipe() = default;
    /// Closes the connection and the listening socket (removing the socket file it created).
    virtual ~YPipe();
    YPipe(const YPipe&) = delete;
    YPipe& operator=(const YPipe&) = delete;

    /// Access value meaning read and write.
    static constexpr uint32_t kAccessReadWrite = 0xFFFFFFFFu;
    static constexpr uint32_t kAccessRead = 1;
    static constexpr uint32_t kAccessWrite = 2;

    /// The socket path of a pipe's short name (cut to 80 characters).
    static std::string FullName(const std::string& shortName);

    /// Starts serving the pipe; false when this object is connected, or another live server
    /// holds the name. A stale socket file left by a dead server is replaced.
    bool CreateServer(const std::string& name, size_t outBufferSize, size_t inBufferSize);
    /// Blocks until a client connects; sets isOpen to the result.
    bool WaitForClient();
    /// Connects to a server as a client (a socket always reads and writes, so every access value
    /// gets both); on failure lastError holds errno.
    bool Open(const std::string& name, uint32_t access = kAccessReadWrite);
    /// Writes once, or with all until count bytes are written, a write fails or moves nothing.
    size_t Write(const void* data, size_t count, bool all);
    /// Reads once, or with all until count bytes are read or the peer stops sending; a failed
    /// read makes the result 0.
    size_t Read(void* buffer, size_t count, bool all);
    /// Ends the connection (the listening socket of a server stays).
    void Close();
    /// Bounds every later client open, read and write to `milliseconds` each (0: wait as long
    /// as it takes, the default). A read or write that runs out of time moves nothing.
    void SetTimeout(unsigned milliseconds) { timeoutMs_ = milliseconds; }

    uint32_t lastError = 0;
    int isOpen = 0;

private:
    int handle_ = -1;    // the connection
    int listener_ = -1;  // the server's listening socket
    std::string listenerPath_;
    unsigned timeoutMs_ = 0;
};

/// The one client routine for the send pipe: writes a PipeHeader {command, 0, length, 0, 0} and
/// the text converted to GB18030. retryCount 0: one attempt on the caller's thread, the result says
/// whether the message was written. retryCount n > 0: a thread of its own makes up to n * 5 + 1
/// attempts, 200 ms apart; the result says whether that thread started.
bool SendPipeMessage(const std::string& textUtf8, int retryCount, uint32_t command,
                     const std::string& pipeName);

/// The attempts of SendPipeMessage with retryCount n (n * 5 + 1 of them, at least one), made on
/// the caller's thread; true when the message was written. For a caller that owns the thread.
bool SendPipeMessageWaiting(const std::string& textUtf8, int retryCount, uint32_t command,
                            const std::string& pipeName);

}  // namespace zv::pipe
