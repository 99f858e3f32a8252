#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/discovery_datagram.h"

namespace zv::net {

class DiscoverySocket;

/// Who this program is on the LAN.
struct DiscoveryIdentity {
    uint32_t userId = 0;
    std::string name;
    uint16_t port = 0;  // the receive server's TCP port
};

/// Another program that announced itself.
struct DiscoveredPeer {
    uint32_t userId = 0;
    std::string name;
    std::string address;  // where its datagrams came from, "a.b.c.d"
    uint16_t port = 0;    // its receive server's TCP port
    uint32_t instance = 0;
};

/// What happened to a peer: it is there (new, or its name changed), or it left (said goodbye
/// or was not heard from for too long).
enum class DiscoveryChange { Found, Gone };

/// The timings and limits of discovery; tests shorten the times and pick their own port and
/// broadcast addresses.
struct DiscoverySettings {
    uint16_t udpPort = kDiscoveryPort;
    /// Where announcements go: broadcast addresses in host order.
    std::function<std::vector<uint32_t>()> targets;
    std::chrono::milliseconds announceEvery{30000};
    std::chrono::milliseconds expireAfter{95000};
    /// The least time between two answers to hellos, however many hellos arrive.
    std::chrono::milliseconds answerGap{1000};
    /// The most peers kept; announcements of further ones are dropped until some leave.
    size_t maxPeers = 256;
    /// The most peers kept from one address (a few users behind one address are real; a
    /// host that claims to be hundreds of programs is not).
    size_t maxPeersPerAddress = 16;
};

/// LAN discovery on a worker thread of its own: announces this program when it starts (a
/// hello), answers hellos (a here, at most one per answerGap), announces again every
/// announceEvery, says goodbye when it stops, and keeps the list of the others, dropping one
/// that says goodbye or is not heard from within expireAfter.
class DiscoveryEngine {
public:
    /// Called on the worker thread for every change; never while the engine holds its lock.
    using Listener = std::function<void(DiscoveryChange, const DiscoveredPeer&)>;
    /// Called while Stop waits for the worker (so that a listener waiting for the stopping
    /// thread can be served).
    using WaitPump = std::function<void()>;

    explicit DiscoveryEngine(DiscoverySettings settings = {});
    /// Stops (with a goodbye) and joins the worker.
    ~DiscoveryEngine();
    DiscoveryEngine(const DiscoveryEngine&) = delete;
    DiscoveryEngine& operator=(const DiscoveryEngine&) = delete;

    /// Starts announcing as identity; a running engine is stopped first (with a goodbye for
    /// the old identity). False, with the reason in LastError, when the port cannot be opened.
    bool Start(const DiscoveryIdentity& identity, Listener listener, const WaitPump& pump = {});
    /// Says goodbye, stops the worker and joins it; the list is emptied. Nothing when stopped.
    void Stop(const WaitPump& pump = {});
    /// True while the worker runs.
    bool Running() const;
    /// The peers heard from, in the order they were found.
    std::vector<DiscoveredPeer> Peers() const;
    /// Why the last Start failed.
    std::string LastError() const;
    /// Datagrams sent since the engine was made (each broadcast address counts once).
    uint64_t SentCount() const { return sent_.load(); }

private:
    struct Entry {
        DiscoveredPeer peer;
        std::chrono::steady_clock::time_point lastHeard;
    };
    using Clock = std::chrono::steady_clock;

    void Run();
    void Broadcast(DiscoveryKind kind);
    void Handle(const std::vector<uint8_t>& bytes, uint32_t from, bool& answer);
    void Expire(Clock::time_point now);
    void Tell(DiscoveryChange change, const DiscoveredPeer& peer);

    DiscoverySettings settings_;
    std::unique_ptr<DiscoverySocket> socket_;
    DiscoveryIdentity identity_;
    uint32_t instance_ = 0;
    Listener listener_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> sent_{0};

    mutable std::mutex mutex_;  // peers_, finished_, lastError_
    std::condition_variable finishedChanged_;
    bool finished_ = true;
    std::vector<Entry> peers_;
    std::string lastError_;
};

}  // namespace zv::net
