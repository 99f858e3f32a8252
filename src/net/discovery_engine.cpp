/*
 * Runs LAN discovery on one worker thread that owns the socket: Start opens a DiscoverySocket and
 * launches Run, which sends a hello, waits in short slices for datagrams, answers hellos,
 * re-announces on a timer and expires silent peers. Handle and Expire change the peer list under
 * mutex_, then report changes through Tell with the lock released. Stop sets stop_, wakes the
 * socket, waits for Run to send its goodbye and set finished_, then joins. The peer list,
 * finished_ and lastError_ are shared with the calling thread through mutex_; the socket,
 * identity, instance and listener are touched only by Start, Stop and the worker.
 */
#include "net/discovery_engine.h"

#include <algorithm>
#include <random>

#include "net/discovery_socket.h"

namespace zv::net {
namespace {

// How often the worker looks at the clock when nothing arrives (expiry, announcements).
constexpr std::chrono::milliseconds kTick{250};

// Zero is rejected and drawn again, so a running engine always has a non-zero instance.
uint32_t NewInstance() {
    std::random_device random;
    uint32_t value = 0;
    while (value == 0) {
        value = random();
    }
    return value;
}

}  // namespace

// With no targets given, announcements go to every broadcast address that BroadcastAddresses finds
// at the time of each send.
DiscoveryEngine::DiscoveryEngine(DiscoverySettings settings) : settings_(std::move(settings)) {
    if (!settings_.targets) {
        settings_.targets = BroadcastAddresses;
    }
}

DiscoveryEngine::~DiscoveryEngine() {
    Stop();
}

bool DiscoveryEngine::Start(const DiscoveryIdentity& identity, Listener listener,
                            const WaitPump& pump) {
    // The old worker is stopped before the new socket is opened, so a failed Start also leaves the
    // engine stopped.
    Stop(pump);
    auto socket = std::make_unique<DiscoverySocket>(settings_.udpPort);
    if (!socket->ok()) {
        std::lock_guard lock(mutex_);
        lastError_ = socket->error();
        return false;
    }
    socket_ = std::move(socket);
    identity_ = identity;
    instance_ = NewInstance();
    listener_ = std::move(listener);
    stop_.store(false);
    {
        std::lock_guard lock(mutex_);
        finished_ = false;
        lastError_.clear();
    }
    // The worker starts only after every field it reads has been set.
    worker_ = std::thread([this] { Run(); });
    return true;
}

void DiscoveryEngine::Stop(const WaitPump& pump) {
    if (!worker_.joinable()) {
        return;
    }
    stop_.store(true);
    // Without Wake, Run could sit in Receive for up to one tick before it sees stop_.
    socket_->Wake();
    {
        std::unique_lock lock(mutex_);
        while (!finished_) {
            // With a pump the lock is dropped while pumping and the wait is capped at 2 ms, so the
            // pump runs again even when no notification comes.
            if (pump) {
                lock.unlock();
                pump();
                lock.lock();
                finishedChanged_.wait_for(lock, std::chrono::milliseconds(2));
            } else {
                finishedChanged_.wait(lock);
            }
        }
        // Peers are cleared before the join; Tell already reports nothing once stop_ is set, so
        // these removals raise no Gone.
        peers_.clear();
    }
    worker_.join();
    socket_.reset();
    listener_ = nullptr;
}

bool DiscoveryEngine::Running() const {
    std::lock_guard lock(mutex_);
    return !finished_;
}

std::vector<DiscoveredPeer> DiscoveryEngine::Peers() const {
    std::lock_guard lock(mutex_);
    std::vector<DiscoveredPeer> out;
    out.reserve(peers_.size());
    for (const Entry& entry : peers_) {
        out.push_back(entry.peer);
    }
    return out;
}

std::string DiscoveryEngine::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void DiscoveryEngine::Run() {
    Broadcast(DiscoveryKind::Hello);
    Clock::time_point nextAnnounce = Clock::now() + settings_.announceEvery;
    // Starting one gap in the past lets the first hello be answered at once. Example with
    // answerGap 1000 ms: a hello at 0.3 s is answered at 0.3 s; a second at 0.5 s is held until
    // 1.3 s, and further hellos before then share that one answer.
    Clock::time_point lastAnswer = Clock::now() - settings_.answerGap;
    bool answerWanted = false;
    while (!stop_.load()) {
        const Clock::time_point now = Clock::now();
        // The wait never exceeds one tick, so expiry is checked at least every 250 ms even on a
        // silent network.
        Clock::time_point until = std::min(nextAnnounce, now + kTick);
        if (answerWanted) {
            until = std::min(until, lastAnswer + settings_.answerGap);
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        if (auto datagram = socket_->Receive(std::max(wait, std::chrono::milliseconds(0)))) {
            // Handle only raises answerWanted; the answer itself is sent below once the gap
            // allows.
            Handle(datagram->bytes, datagram->address, answerWanted);
        }
        const Clock::time_point after = Clock::now();
        if (answerWanted && after - lastAnswer >= settings_.answerGap) {
            Broadcast(DiscoveryKind::Here);
            lastAnswer = after;
            answerWanted = false;
        }
        if (after >= nextAnnounce) {
            Broadcast(DiscoveryKind::Here);
            nextAnnounce = after + settings_.announceEvery;
        }
        Expire(after);
    }
    // The goodbye goes out before finished_ is set, so Stop returns only after it was sent.
    Broadcast(DiscoveryKind::Bye);
    std::lock_guard lock(mutex_);
    finished_ = true;
    finishedChanged_.notify_all();
}

void DiscoveryEngine::Broadcast(DiscoveryKind kind) {
    DiscoveryDatagram datagram;
    datagram.kind = kind;
    datagram.port = identity_.port;
    datagram.userId = identity_.userId;
    datagram.instance = instance_;
    datagram.name = identity_.name;
    const std::vector<uint8_t> bytes = EncodeDiscovery(datagram);
    // The targets are asked for again on each broadcast, so networks that appear or vanish are
    // followed.
    for (uint32_t target : settings_.targets()) {
        if (socket_->SendTo(target, settings_.udpPort, bytes)) {
            sent_.fetch_add(1);
        }
    }
}

void DiscoveryEngine::Handle(const std::vector<uint8_t>& bytes, uint32_t from, bool& answer) {
    const std::optional<DiscoveryDatagram> datagram = ParseDiscovery(bytes);
    // The check on instance_ also drops datagrams from this same program that arrive on another of
    // its networks.
    if (!datagram || datagram->instance == instance_) {
        return;  // not ours to read, or our own broadcast coming back
    }
    DiscoveredPeer peer{datagram->userId, datagram->name, DottedAddress(from), datagram->port,
                        datagram->instance};
    // A peer is keyed by user id, address and port; a restarted program with a new instance
    // replaces its old entry instead of adding one.
    const auto same = [&](const Entry& e) {
        return e.peer.userId == peer.userId && e.peer.address == peer.address &&
               e.peer.port == peer.port;
    };
    std::optional<DiscoveryChange> change;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(peers_.begin(), peers_.end(), same);
        if (datagram->kind == DiscoveryKind::Bye) {
            // A late goodbye of an instance that has since restarted does not remove the new one.
            if (it != peers_.end() && it->peer.instance == peer.instance) {
                peers_.erase(it);
                change = DiscoveryChange::Gone;
            }
        } else if (it == peers_.end()) {
            const auto fromThere = std::count_if(peers_.begin(), peers_.end(), [&](const Entry& e) {
                return e.peer.address == peer.address;
            });
            if (peers_.size() < settings_.maxPeers &&
                static_cast<size_t>(fromThere) < settings_.maxPeersPerAddress) {
                // When either limit is reached the peer is not added and no Found is reported; a
                // hello from it is still answered.
                peers_.push_back({peer, Clock::now()});
                change = DiscoveryChange::Found;
            }
        } else {
            // A changed instance alone is stored without a Found; only a new name is reported.
            if (it->peer.name != peer.name) {
                change = DiscoveryChange::Found;
            }
            it->peer = peer;
            it->lastHeard = Clock::now();
        }
    }
    // Any hello, from a known, new or refused peer, asks for an answer.
    if (datagram->kind == DiscoveryKind::Hello) {
        answer = true;
    }
    if (change) {
        Tell(*change, peer);
    }
}

void DiscoveryEngine::Expire(Clock::time_point now) {
    std::vector<DiscoveredPeer> gone;
    {
        std::lock_guard lock(mutex_);
        // stable_partition keeps fresh entries in their found order at the front and moves the
        // stale ones behind them.
        auto stale = std::stable_partition(peers_.begin(), peers_.end(), [&](const Entry& e) {
            return now - e.lastHeard < settings_.expireAfter;
        });
        for (auto it = stale; it != peers_.end(); ++it) {
            gone.push_back(it->peer);
        }
        peers_.erase(stale, peers_.end());
    }
    // The Gone notices are sent after the lock is released, since a listener that calls Peers
    // would otherwise block on mutex_.
    for (const DiscoveredPeer& peer : gone) {
        Tell(DiscoveryChange::Gone, peer);
    }
}

void DiscoveryEngine::Tell(DiscoveryChange change, const DiscoveredPeer& peer) {
    // Once stop_ is set, no change reaches the listener, including those found during the last
    // loop pass.
    if (listener_ && !stop_.load()) {
        listener_(change, peer);
    }
}

}  // namespace zv::net
