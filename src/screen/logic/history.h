#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zv::screen {

/// The pictures undo and redo move between, numbered from 1. Snapshot 1 (the frozen screen) is
/// always kept. The snapshots together never hold more than a byte budget: when a new one would
/// pass it, the oldest ones after snapshot 1 are dropped (never the one on show), and undo and
/// redo step over dropped numbers.
class History {
public:
    using Bytes = std::vector<uint8_t>;

    explicit History(size_t budgetBytes) : budget_(budgetBytes) {}

    /// Starts over with the first snapshot: count and redo limit 1.
    void Reset(Bytes first);
    /// Cuts the history back to snapshot 1 (count and redo limit 1).
    void CutToFirst();
    /// Stores a snapshot after the one on show; later ones are dropped.
    void Push(Bytes snapshot);
    /// Steps back. Returns the snapshot now on show, or null when the step went past the first
    /// one (count is then 1 again: the caller returns to plain selecting).
    const Bytes* Undo();
    /// Steps forward; null (nothing changes) when there is nothing to redo.
    const Bytes* Redo();

    int count() const { return count_; }
    int redoLimit() const { return redoLimit_; }
    size_t bytesHeld() const { return held_; }
    /// True when snapshot n (1-based) is still held.
    bool Holds(int n) const;
    const Bytes* Current() const;

private:
    void Trim();

    size_t budget_;
    size_t held_ = 0;
    std::vector<std::optional<Bytes>> snapshots_;  // index 0 is snapshot 1
    int count_ = 0;
    int redoLimit_ = 0;
};

}  // namespace zv::screen
