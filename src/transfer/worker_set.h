#pragma once

#include <functional>
#include <list>
#include <memory>
#include <mutex>

#include "transfer/worker_thread.h"

namespace zv::transfer {

/// The owner of short-lived workers (one per send, one per command request): starts them,
/// joins those that have ended whenever a new one starts, and stops and joins the rest when it
/// is destroyed. Workers outlive the script object that started them: a send goes on when the
/// page lets go of that object.
class WorkerSet {
public:
    /// The workers of the process's uploads and command requests.
    static WorkerSet& Transfers();

    WorkerSet() = default;
    /// Stops and joins every worker.
    ~WorkerSet();
    WorkerSet(const WorkerSet&) = delete;
    WorkerSet& operator=(const WorkerSet&) = delete;

    /// Starts body on a new thread; stop asks it to end early. False when no thread could start.
    bool Start(std::function<void()> body, std::function<void()> stop = {});
    /// Asks every worker to stop and joins them (pump runs while waiting).
    void StopAll(const WaitPump& pump = {});
    /// The number of workers not yet ended.
    size_t Running() const;

private:
    struct Entry {
        std::unique_ptr<WorkerThread> thread;
        std::function<void()> stop;
    };
    mutable std::mutex mutex_;
    std::list<Entry> entries_;
};

}  // namespace zv::transfer
