#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "transfer/transfer_record.h"

namespace zv::transfer {

/// The list of received-file records, keyed by small ids from 1 upwards. A freed id is reused
/// by the next record; a record lives as long as the list or a view holds it. The program has
/// one (Instance); engines are handed it by their owner, so a test can give them a fresh one.
class TransferList {
public:
    /// The one list of the process.
    static TransferList& Instance();

    TransferList() = default;
    TransferList(const TransferList&) = delete;
    TransferList& operator=(const TransferList&) = delete;

    /// Creates a zeroed record under the smallest id that is absent or free; returns the id.
    uint32_t Create();
    /// The record with that id, or null.
    std::shared_ptr<TransferRecord> Find(uint32_t id) const;
    /// Marks the id free for reuse (the record itself lives on while views hold it).
    void Free(uint32_t id);

private:
    struct Slot {
        std::shared_ptr<TransferRecord> record;
        bool inUse = false;
    };
    mutable std::mutex mutex_;
    std::map<uint32_t, Slot> slots_;
};

/// The queue of new incoming record ids of one transfer list, with the received-files counter;
/// the page drains it by polling. The program has one (Instance), bound to the program's list.
class NewRecordQueue {
public:
    /// The one queue of the process.
    static NewRecordQueue& Instance();

    /// A queue of ids of list.
    explicit NewRecordQueue(const TransferList& list) : list_(list) {}
    NewRecordQueue(const NewRecordQueue&) = delete;
    NewRecordQueue& operator=(const NewRecordQueue&) = delete;

    /// Announces a new incoming record: counts it and queues its id, if the id is still valid.
    void Announce(uint32_t id);
    /// Takes the oldest id off the queue; -1 when the queue is empty or that id is no longer
    /// valid in the list.
    int64_t TakeOldest();
    /// The number of ids announced so far.
    int32_t ReceivedCount() const { return received_.load(); }

private:
    const TransferList& list_;
    std::mutex mutex_;
    std::deque<uint32_t> ids_;
    std::atomic<int32_t> received_{0};
};

/// The record list and new-record queue an engine works on, handed to it by its owner: the
/// program passes the process-wide ones (Process), a test fresh ones.
struct RecordStore {
    TransferList& list;
    NewRecordQueue& queue;

    /// The list and queue of the process.
    static RecordStore Process() { return {TransferList::Instance(), NewRecordQueue::Instance()}; }
};

/// A list with its queue, owned together (tests, and anything that keeps records of its own).
struct OwnedRecordStore {
    TransferList list;
    NewRecordQueue queue{list};

    RecordStore Store() { return {list, queue}; }
};

}  // namespace zv::transfer
