/*
 * Runs one body on a std::thread and records its completion in a shared Done record, so an owner
 * can wait for it with a deadline instead of blocking in join. The thread sets finished under the
 * mutex and notifies once the body returns, and Running and Join read that flag. Join joins only a
 * finished thread and detaches any other, while the shared record outlives both sides.
 */
#include "transfer/worker_thread.h"

#include <system_error>

#include "base/debug_output.h"

namespace zv::transfer {

WorkerThread::~WorkerThread() {
    Join();
}

bool WorkerThread::Start(std::function<void()> body) {
    if (thread_.joinable()) {
        return false;
    }
    // The record is shared with the lambda so that a detached thread can still set finished after
    // this object is gone.
    auto done = std::make_shared<Done>();
    try {
        thread_ = std::thread([done, body = std::move(body)] {
            body();
            {
                std::lock_guard lock(done->mutex);
                done->finished = true;
            }
            done->changed.notify_all();
        });
    } catch (const std::system_error&) {
        // done_ keeps its earlier record and thread_ stays unjoinable, so Start may be tried
        // again.
        return false;
    }
    done_ = std::move(done);
    return true;
}

bool WorkerThread::Running() const {
    if (!done_) {
        return false;
    }
    std::lock_guard lock(done_->mutex);
    return !done_->finished;
}

bool WorkerThread::Join(std::chrono::milliseconds deadline, const WaitPump& pump) {
    if (!thread_.joinable()) {
        return true;
    }
    // A thread cannot join itself, since std::thread::join raises resource_deadlock_would_occur.
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();  // the last owner went away on the thread itself
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + deadline;
    std::unique_lock lock(done_->mutex);
    while (!done_->finished && std::chrono::steady_clock::now() < until) {
        if (pump) {
            lock.unlock();
            pump();
            lock.lock();
            // The short wait lets the pump run about every 2 ms. A notify that comes while pumping
            // is not lost, because the loop re-reads finished.
            done_->changed.wait_for(lock, std::chrono::milliseconds(2));
        } else {
            // Spurious wake-ups are covered because the loop checks both the flag and the clock
            // again.
            done_->changed.wait_until(lock, until);
        }
    }
    const bool finished = done_->finished;
    lock.unlock();
    if (finished) {
        thread_.join();
        return true;
    }
    base::DebugOutput("a worker thread missed its stop deadline; it ends on its own");
    thread_.detach();
    return false;
}

}  // namespace zv::transfer
