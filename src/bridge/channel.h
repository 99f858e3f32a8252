#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "bridge/protocol.h"

namespace zv::bridge {

/// One end of the bridge socket: frames out, frames in, and the synchronous call with the
/// re-entrancy of a single-threaded apartment: while a call waits for its reply, calls and
/// releases from the other side are served on the waiting thread, nested inside the wait.
///
/// Call, ServeReady and Close belong to the thread that owns the channel; SendRelease may be
/// used from any thread.
class Channel {
public:
    /// Serves a call from the other side; returns the reply (the channel fills in op and id).
    using CallHandler = std::function<WireMessage(WireMessage& call)>;
    /// Handles a release from the other side.
    using ReleaseHandler = std::function<void(const WireMessage& release)>;
    /// Blocks until `ready()` turns true, possibly doing other work meanwhile (zv runs its main
    /// loop here). The default blocks in poll on the socket.
    using BlockHook = std::function<void(int fd, const std::function<bool()>& ready)>;

    /// Takes ownership of a connected socket.
    Channel(int fd, CallHandler onCall, ReleaseHandler onRelease);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    /// Replaces the way a waiting call blocks once its spin time has passed.
    void SetBlockHook(BlockHook hook) { blockHook_ = std::move(hook); }
    /// How long a waiting call polls the socket before it blocks (zero: block at once).
    void SetSpin(std::chrono::microseconds spin) { spin_ = spin; }

    /// The socket (for main-loop watches); -1 once closed.
    int fd() const { return fd_; }
    /// False once the connection is gone.
    bool IsOpen() const { return fd_ >= 0; }

    /// Sends a call and waits for its reply, serving the other side meanwhile. A lost connection
    /// yields a reply with status Exception.
    WireMessage Call(WireMessage call);

    /// Serves every message that is ready now, without blocking; false once the connection is
    /// gone.
    bool ServeReady();

    /// Tells the other side to drop `count` references to one of its handles (any thread).
    void SendRelease(HandleSide side, uint64_t handle, uint32_t count);

    /// Closes the socket; waiting calls end with a lost-connection reply.
    void Close();

private:
    bool Readable() const;
    bool ReadOne();
    void Dispatch(WireMessage message);
    bool Send(const std::string& frame);

    std::atomic<int> fd_;
    CallHandler onCall_;
    ReleaseHandler onRelease_;
    BlockHook blockHook_;
    std::chrono::microseconds spin_{0};
    std::mutex writeMutex_;
    std::map<uint32_t, WireMessage> replies_;
    uint32_t nextId_ = 1;
    uint64_t received_ = 0;
};

/// The reply a call gets when the connection is lost.
WireMessage LostConnectionReply();

}  // namespace zv::bridge
