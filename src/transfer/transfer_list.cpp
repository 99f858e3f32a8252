/*
 * Keeps received-file records in an ordered map of id slots under one lock, giving each new id a
 * fresh record, and feeds new ids to the page through a queue. The queue checks each id against
 * its list both when it is announced and when it is taken, so an id freed in between yields
 * nothing.
 */
#include "transfer/transfer_list.h"

namespace zv::transfer {

TransferList& TransferList::Instance() {
    static TransferList list;
    return list;
}

uint32_t TransferList::Create() {
    std::lock_guard lock(mutex_);
    // The map is ordered, so the first key that differs from the counted id is a gap: with keys
    // {1, 3} the walk stops at 2; with {1, 2 freed} it stops at 2 too; with {1, 2} both in use it
    // ends with 3.
    uint32_t id = 1;
    for (auto it = slots_.begin(); it != slots_.end(); ++it, ++id) {
        if (it->first != id || !it->second.inUse) {
            break;  // id is absent (a gap) or free for reuse
        }
    }
    Slot& slot = slots_[id];
    slot.record = std::make_shared<TransferRecord>();  // views of the old record keep theirs
    slot.record->id.store(id);
    slot.inUse = true;
    return id;
}

std::shared_ptr<TransferRecord> TransferList::Find(uint32_t id) const {
    std::lock_guard lock(mutex_);
    const auto it = slots_.find(id);
    if (it == slots_.end() || !it->second.inUse) {
        return nullptr;
    }
    return it->second.record;
}

void TransferList::Free(uint32_t id) {
    std::lock_guard lock(mutex_);
    const auto it = slots_.find(id);
    if (it != slots_.end()) {
        // The record stays in the slot until Create replaces it, but Find stops returning it at
        // once.
        it->second.inUse = false;
    }
}

NewRecordQueue& NewRecordQueue::Instance() {
    static NewRecordQueue queue(TransferList::Instance());
    return queue;
}

void NewRecordQueue::Announce(uint32_t id) {
    if (!list_.Find(id)) {
        return;
    }
    // The count only rises for ids that were valid when announced.
    received_.fetch_add(1);
    std::lock_guard lock(mutex_);
    ids_.push_back(id);
}

int64_t NewRecordQueue::TakeOldest() {
    uint32_t id = 0;
    {
        std::lock_guard lock(mutex_);
        if (ids_.empty()) {
            return -1;
        }
        id = ids_.front();
        // The id leaves the queue even when it turns out to be freed, so one poll drops it for
        // good.
        ids_.pop_front();
    }
    return list_.Find(id) ? static_cast<int64_t>(id) : -1;
}

}  // namespace zv::transfer
