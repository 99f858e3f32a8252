/*
 * Runs PipeServer's accept loop on a thread of its own. Start builds a fresh State holding copies
 * of the name and handler, and the thread touches only that State. Stop can therefore detach a
 * stuck thread and drop state_ while the thread keeps its own shared_ptr. The loop, Pause and Stop
 * coordinate through the atomic stop flag, the condition variable and the finished flag, which is
 * written under the mutex.
 */
#include "pipe/pipe_server.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "base/debug_output.h"

namespace zv::pipe {
namespace {

// Used for both the send and the receive buffer size.
constexpr size_t kBufferSize = 1024;
constexpr auto kRetryPause = std::chrono::milliseconds(100);

}  // namespace

// Shared by the owner and the thread, so a thread that outlives its owner still has it.
struct PipeServer::State {
    std::string pipeName;
    Handler handler;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;

    // Waits up to `pause` unless the stop flag is set.
    void Pause(std::chrono::milliseconds pause) {
        std::unique_lock lock(mutex);
        // The predicate makes a notify from Stop end the wait at once; spurious wakeups go back to
        // waiting.
        changed.wait_for(lock, pause, [this] { return stop.load(); });
    }

    void Run() {
        YPipe pipe;
        while (!stop) {
            // After the first success CreateServer returns true at once, so each later pass only
            // waits for a client.
            if (!pipe.CreateServer(pipeName, kBufferSize, kBufferSize) || !pipe.WaitForClient()) {
                Pause(kRetryPause);
                pipe.Close();
                continue;
            }
            // The connection Stop opens to wake the thread lands here and is dropped without
            // calling the handler.
            if (stop) {
                pipe.Close();
                break;
            }
            handler(pipe);
            pipe.Close();
        }
        // Set under the mutex and notified, so Stop's predicate wait cannot miss it.
        std::lock_guard lock(mutex);
        finished = true;
        changed.notify_all();
    }
};

PipeServer::PipeServer(std::string pipeName, Handler handler)
    : pipeName_(std::move(pipeName)), handler_(std::move(handler)) {}

PipeServer::~PipeServer() {
    Stop();
}

bool PipeServer::Start() {
    if (thread_.joinable()) {
        return false;
    }
    // A new State each Start means the stop flag of a previous run never carries over.
    auto state = std::make_shared<State>();
    state->pipeName = pipeName_;
    state->handler = handler_;
    try {
        thread_ = std::thread([state] { state->Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    // Stored only after the thread exists; when creation throws, state_ is left untouched.
    state_ = std::move(state);
    return true;
}

bool PipeServer::Stop(std::chrono::milliseconds deadline) {
    if (!thread_.joinable()) {
        return true;
    }
    {
        // Stop is set under the mutex, so Pause cannot check its predicate and then miss this
        // notify.
        std::lock_guard lock(state_->mutex);
        state_->stop = true;
        state_->changed.notify_all();
    }
    // Releases a thread blocked waiting for a client: it takes this connection, sees the stop
    // flag and ends.
    YPipe wake;
    // A failed connect is ignored; a thread waiting in Pause was already woken by the notify.
    if (wake.Open(pipeName_)) {
        wake.Close();
    }
    bool ended = false;
    {
        std::unique_lock lock(state_->mutex);
        // False when the deadline passes before the thread sets finished.
        ended = state_->changed.wait_for(lock, deadline, [this] { return state_->finished; });
    }
    if (ended) {
        thread_.join();
    } else {
        base::DebugOutput("pipe server " + pipeName_ + " did not stop in time; let go");
        thread_.detach();
    }
    // Reset in both cases; a detached thread still holds its own copy.
    state_.reset();
    return ended;
}

}  // namespace zv::pipe
