#pragma once

#include <cstdint>
#include <memory>

#include "transfer/server_handle.h"
#include "transfer/server_limits.h"
#include "transfer/worker_thread.h"

namespace zv::transfer {

/// Read modes of a server: read an HTTP head, or read nothing; a positive mode reads exactly
/// that many bytes.
inline constexpr int kReadModeHead = -2;
inline constexpr int kReadModeNone = 0;

/// The receive server: a listening thread that accepts connections into a pool of reusable
/// connection objects (with a rotating cursor) and starts one thread per connection, which reads
/// the request and offers it to the handler chain.
///
/// Ownership: the server owns its listening thread and every connection thread. Stopping sets
/// the stop flag, signals the stop event, wakes the blocked accept and joins with a deadline;
/// the threads share the server's state through a shared pointer, so one that misses the
/// deadline still never touches freed memory. At most limits.maxConnections are served at once;
/// while that many are busy the listener waits (connections queue in the kernel as they would for
/// a slow server). One peer address holds at most limits.maxPerAddress of them: a connection
/// beyond that is closed at once. A failed accept never ends the listener: it waits briefly and
/// accepts again, so the port stays open while the server is meant to run.
template <class Conn>
class YServerListen : public IServerHandle<Conn> {
public:
    /// A server with the given read mode (kReadModeHead for the LAN protocol) and limits.
    explicit YServerListen(int readMode = kReadModeHead, ServerLimits limits = {});
    /// Stops listening, wakes every connection and joins all threads.
    ~YServerListen() override;
    YServerListen(const YServerListen&) = delete;
    YServerListen& operator=(const YServerListen&) = delete;

    /// A server never lists itself as a handler.
    bool OnAttach(YServerListen&) override { return false; }
    bool CanHandle(const char*, size_t, Conn&) override { return false; }
    void Handle(Conn&) override {}

    /// Remembers the port, clears the stop flag and starts the listening thread; false when a
    /// listening thread is still held. Returns once the thread is listening or has failed to
    /// (true either way: the status query tells them apart).
    bool StartListening(uint16_t port);
    /// Sets the stop flag, signals the stop event, closes the listening socket and joins the
    /// listening thread (pump runs while waiting). Connections being served go on.
    void StopListening(const WaitPump& pump = {});
    /// Stops listening and also wakes and joins every connection thread.
    void Shutdown(const WaitPump& pump = {});

    /// True while the listening thread listens (from its successful listen until its loop ends).
    bool IsListening() const;
    /// True when a listening thread is held (running, or ended and not yet released).
    bool HoldsListeningThread() const;
    /// Releases the handle of a listening thread that has ended.
    void ReleaseEndedThread();

    /// Adds a handler if its OnAttach agrees; owned handlers are dropped by DropOwnedHandlers.
    bool AddHandler(std::shared_ptr<IServerHandle<Conn>> handler, bool owned);
    /// Drops the owned handlers (requests in progress keep theirs until they end).
    void DropOwnedHandlers();

    /// The system's error code of the last start that failed to listen (0 after a good start).
    int ListenError() const;
    /// The port the listening socket is bound to (0 when not listening).
    uint16_t BoundPort() const;
    /// The number of connection objects in the pool.
    size_t PoolSize() const;
    /// The number of connections being served now.
    int BusyConnections() const;
    /// The number of accepts that failed since the server was made.
    int FailedAccepts() const;

private:
    struct Core;
    std::shared_ptr<Core> core_;
    WorkerThread listenThread_;
};

class YFTrans_Recv;
extern template class YServerListen<YFTrans_Recv>;

}  // namespace zv::transfer
