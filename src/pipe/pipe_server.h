#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "pipe/y_pipe.h"

namespace zv::pipe {

/// A pipe server on a thread of its own: it creates the server instance, waits for one client
/// at a time and hands each connection to a handler, which serves it; the loop then closes the
/// connection and waits for the next. A failed creation or wait is retried after 100 ms for as
/// long as the server runs (another live server may hold the name for a while).
///
/// Stopping sets the stop flag, wakes the thread (a wait between retries ends at once; a
/// thread blocked waiting for a client is released by one client connection that the loop
/// recognises and drops) and joins it within a deadline. A thread that misses the deadline
/// (stuck on a client that never sends) is let go; it owns everything it touches, so it never
/// reaches freed memory, and ends with its connection.
class PipeServer {
public:
    /// Serves one connected client.
    using Handler = std::function<void(YPipe&)>;

    /// How long Stop waits for the thread by default.
    static constexpr std::chrono::milliseconds kStopDeadline{2000};

    /// A server for the pipe's short name; nothing runs before Start.
    PipeServer(std::string pipeName, Handler handler);
    /// Stops the thread.
    ~PipeServer();
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;

    /// Starts the thread with a fresh state (stop flag clear); false when it runs already or
    /// cannot be started.
    bool Start();
    /// Stops the thread (nothing when it does not run); true when it ended within the deadline.
    bool Stop(std::chrono::milliseconds deadline = kStopDeadline);
    /// True between Start and Stop.
    bool IsRunning() const { return thread_.joinable(); }

private:
    struct State;

    std::string pipeName_;
    Handler handler_;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace zv::pipe
