/*
 * Keeps a list of worker threads, each with its stop callback, under one mutex. Start removes
 * workers that have ended before it adds the new one, so the list holds only workers that have not
 * yet been joined. StopAll takes the whole list out under the lock, then stops and joins the
 * workers outside it.
 */
#include "transfer/worker_set.h"

namespace zv::transfer {

// Created on the first call and destroyed at process exit, and its destructor stops and joins
// whatever is left.
WorkerSet& WorkerSet::Transfers() {
    static WorkerSet set;
    return set;
}

WorkerSet::~WorkerSet() {
    StopAll();
}

bool WorkerSet::Start(std::function<void()> body, std::function<void()> stop) {
    std::list<Entry> ended;
    bool started = false;
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            auto next = std::next(it);
            // Ended entries are moved out while the lock is held; their threads are joined when
            // ended is cleared.
            if (!it->thread->Running()) {
                ended.splice(ended.end(), entries_, it);
            }
            it = next;
        }
        Entry entry{std::make_unique<WorkerThread>(), std::move(stop)};
        started = entry.thread->Start(std::move(body));
        // A thread that failed to start is dropped along with its stop callback.
        if (started) {
            entries_.push_back(std::move(entry));
        }
    }
    ended.clear();  // joins threads whose work is done, outside the lock
    return started;
}

void WorkerSet::StopAll(const WaitPump& pump) {
    std::list<Entry> all;
    {
        std::lock_guard lock(mutex_);
        // A worker started after this swap is not in all, so it is left for a later StopAll.
        all.swap(entries_);
    }
    // Every worker is asked to stop before any join, so they wind down together rather than one
    // after another.
    for (Entry& e : all) {
        if (e.stop) {
            e.stop();
        }
    }
    for (Entry& e : all) {
        e.thread->Join(kJoinDeadline, pump);
    }
}

size_t WorkerSet::Running() const {
    std::lock_guard lock(mutex_);
    size_t count = 0;
    for (const Entry& e : entries_) {
        count += e.thread->Running() ? 1 : 0;
    }
    return count;
}

}  // namespace zv::transfer
