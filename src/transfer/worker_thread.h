#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zv::transfer {

/// Called while an owner waits for a thread, so that the waiting thread can keep serving what
/// the worker may be waiting for (the main thread's calls, for instance).
using WaitPump = std::function<void()>;

/// How long an owner waits for a thread it stops before it lets it finish on its own.
inline constexpr std::chrono::milliseconds kJoinDeadline{10000};

/// A thread with an owner: started once, then stopped by its owner (who sets the worker's stop
/// flag and closes what it blocks on) and joined with a deadline. A thread that misses the
/// deadline is detached; it keeps what it uses alive through shared pointers, so it never
/// touches freed memory.
class WorkerThread {
public:
    WorkerThread() = default;
    /// Joins with kJoinDeadline.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    /// Runs body on a new thread; false when the thread could not be started or one is held.
    bool Start(std::function<void()> body);
    /// True while a started thread has not finished its body.
    bool Running() const;
    /// True when a thread is held (running or finished but not yet joined).
    bool Held() const { return thread_.joinable(); }
    /// Waits until the body has finished, at most deadline, calling pump between short waits;
    /// then joins (true), or detaches a thread that is still running (false). Nothing held: true.
    bool Join(std::chrono::milliseconds deadline = kJoinDeadline, const WaitPump& pump = {});

private:
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool finished = false;
    };
    std::shared_ptr<Done> done_;
    std::thread thread_;
};

}  // namespace zv::transfer
