/*
 * Keeps the snapshots undo and redo walk in a vector where slot n-1 holds snapshot n, or is empty
 * once dropped. count_ is the snapshot on show and redoLimit_ the highest one redo may reach.
 * held_ is the byte total of the filled slots, which Push keeps under budget_ through Trim. Reset
 * or Push must run before Undo, Redo or Current return anything.
 */
#include "screen/logic/history.h"

namespace zv::screen {

void History::Reset(Bytes first) {
    snapshots_.clear();
    held_ = first.size();
    snapshots_.emplace_back(std::move(first));
    count_ = redoLimit_ = 1;
}

void History::CutToFirst() {
    while (snapshots_.size() > 1) {
        if (snapshots_.back()) {
            held_ -= snapshots_.back()->size();
        }
        snapshots_.pop_back();
    }
    count_ = redoLimit_ = snapshots_.empty() ? 0 : 1;
}

void History::Push(Bytes snapshot) {
    // Drops the redo tail first: with snapshot 2 of 4 on show, snapshots 3 and 4 go and the new
    // one becomes 3.
    while (static_cast<int>(snapshots_.size()) > count_) {
        if (snapshots_.back()) {
            held_ -= snapshots_.back()->size();
        }
        snapshots_.pop_back();
    }
    held_ += snapshot.size();
    snapshots_.emplace_back(std::move(snapshot));
    count_ = redoLimit_ = static_cast<int>(snapshots_.size());
    // Runs after count_ has moved to the new snapshot, so Trim's range of 2 to count_-1 spares it.
    Trim();
}

void History::Trim() {
    // Oldest first, never snapshot 1 nor the one on show.
    for (int n = 2; held_ > budget_ && n < count_; ++n) {
        auto& slot = snapshots_[n - 1];
        if (slot) {
            held_ -= slot->size();
            slot.reset();
        }
    }
}

bool History::Holds(int n) const {
    return n >= 1 && n <= static_cast<int>(snapshots_.size()) && snapshots_[n - 1].has_value();
}

const History::Bytes* History::Current() const {
    return Holds(count_) ? &*snapshots_[count_ - 1] : nullptr;
}

const History::Bytes* History::Undo() {
    --count_;
    // Stops at 1 without testing it, since snapshot 1 is never dropped.
    while (count_ > 1 && !Holds(count_)) {
        --count_;
    }
    if (count_ < 1) {
        count_ = 1;
        return nullptr;
    }
    return Current();
}

const History::Bytes* History::Redo() {
    int next = count_ + 1;
    while (next <= redoLimit_ && !Holds(next)) {
        ++next;
    }
    if (next > redoLimit_) {
        return nullptr;
    }
    count_ = next;
    return Current();
}

}  // namespace zv::screen
