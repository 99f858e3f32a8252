#include "transfer/y_server_listen.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "base/debug_output.h"
#include "platform/message_box.h"
#include "transfer/release_memory.h"
#include "transfer/wire_protocol.h"
#include "transfer/y_ftrans_recv.h"

namespace zv::transfer {
namespace {

constexpr auto kStartWait = std::chrono::seconds(10);
// A request whose buffer grew beyond this makes the server give free memory back once it is idle.
constexpr size_t kLargeBuffer = 256 * 1024;

}  // namespace

// What the server shares with its threads.
template <class Conn>
struct YServerListen<Conn>::Core {
    Core(int mode, ServerLimits l) : readMode(mode), limits(l) {}

    struct Entry {
        std::shared_ptr<IServerHandle<Conn>> handler;
        bool owned = false;
    };

    const int readMode;
    const ServerLimits limits;
    std::atomic<bool> stop{false};

    // The stop event, also signalled when a connection ends (the listener may wait for one).
    std::mutex eventMutex;
    std::condition_variable event;
    bool stopSignalled = false;
    // How the last start went: 0 pending, 1 listening, -1 failed.
    int startState = 0;

    YSocket<char> listener;
    std::atomic<uint16_t> port{0};
    std::atomic<uint16_t> boundPort{0};
    std::atomic<bool> listening{false};  // from a successful listen until the loop ends
    std::atomic<int> listenError{0};     // errno of the last failed listen

    mutable std::mutex poolMutex;
    std::vector<std::shared_ptr<Conn>> pool;
    size_t cursor = 0;
    std::atomic<int> busy{0};
    std::map<uint32_t, int> perAddress;  // connections served per peer address (poolMutex)
    std::atomic<int> failedAccepts{0};
    std::atomic<bool> largeRequestSeen{false};

    // Counts a connection from address; false when that address already holds its share.
    bool TakeAddressSlot(uint32_t address) {
        std::lock_guard lock(poolMutex);
        int& count = perAddress[address];
        if (count >= limits.maxPerAddress) {
            if (count == 0) {
                perAddress.erase(address);
            }
            return false;
        }
        ++count;
        return true;
    }

    void ReleaseAddressSlot(uint32_t address) {
        std::lock_guard lock(poolMutex);
        const auto it = perAddress.find(address);
        if (it != perAddress.end() && --it->second <= 0) {
            perAddress.erase(it);
        }
    }

    std::mutex handlerMutex;
    std::vector<Entry> handlers;

    void Signal() {
        { std::lock_guard lock(eventMutex); }
        event.notify_all();
    }

    void ReportStart(int state) {
        {
            std::lock_guard lock(eventMutex);
            startState = state;
        }
        event.notify_all();
    }

    // Waits on the stop event for up to ms, or until ready() holds.
    template <class Ready>
    void WaitEvent(std::chrono::milliseconds ms, Ready ready) {
        std::unique_lock lock(eventMutex);
        event.wait_for(lock, ms, [&] { return stopSignalled || ready(); });
    }

    // The next idle connection object from the cursor on, closed for reuse; a new one is
    // appended when a full pass finds none idle. None once stopping.
    std::shared_ptr<Conn> TakeFreeConnection() {
        if (stop.load()) {
            return nullptr;
        }
        std::lock_guard lock(poolMutex);
        if (pool.empty()) {
            pool.push_back(std::make_shared<Conn>());
        }
        for (size_t looked = 0; looked < pool.size(); ++looked) {
            std::shared_ptr<Conn> conn = pool[cursor];
            cursor = (cursor + 1) % pool.size();
            if (!conn->busy.load()) {
                conn->thread.Join();  // its last thread has finished its work already
                conn->Close();
                return conn;
            }
        }
        pool.push_back(std::make_shared<Conn>());
        cursor = pool.size() - 1;
        return pool.back();
    }

    std::vector<std::shared_ptr<IServerHandle<Conn>>> Handlers() {
        std::lock_guard lock(handlerMutex);
        std::vector<std::shared_ptr<IServerHandle<Conn>>> list;
        for (const Entry& e : handlers) {
            list.push_back(e.handler);
        }
        return list;
    }
};

namespace {

// The work of one connection thread: read the request, offer it to the handlers, close.
template <class Conn, class Core>
void ServeConnection(const std::shared_ptr<Core>& core, const std::shared_ptr<Conn>& conn) {
    const uint32_t address = conn->PeerAddress();
    try {
        conn->ResetBuffer();
        size_t got = 0;
        if (core->readMode == kReadModeHead) {
            got = conn->ReadHeader(core->limits);
        } else if (core->readMode > 0) {
            got = conn->ReadBody(static_cast<size_t>(core->readMode), false);
        }
        if (got > 0) {
            const std::string_view raw = conn->Buffer();
            for (const auto& handler : core->Handlers()) {
                if (handler->CanHandle(raw.data(), raw.size(), *conn)) {
                    handler->Handle(*conn);
                    break;
                }
            }
        }
    } catch (const SocketError&) {
        // A broken connection ends its request; the object returns to the pool.
    } catch (const std::exception& e) {
        base::DebugOutput(std::string("connection ended: ") + e.what());
    }
    if (conn->PeakBuffer() > kLargeBuffer) {
        core->largeRequestSeen.store(true);
    }
    conn->ReleaseBuffer();
    core->ReleaseAddressSlot(address);
    conn->Close();  // the peer sees the end now: the object is ready for reuse right after
    conn->busy.store(false);
    if (core->busy.fetch_sub(1) == 1 && core->largeRequestSeen.exchange(false)) {
        ReleaseFreeMemory();  // the last of a wave of large requests: give the memory back
    }
    core->Signal();
}

// The listening thread.
template <class Conn, class Core>
void Listen(const std::shared_ptr<Core>& core) {
    try {
        core->listener.Listen(core->port.load(), core->limits.listenBacklog);
    } catch (const SocketError&) {
        core->listenError.store(core->listener.lastError());
        core->stop.store(true);
        core->listener.Close();
        core->ReportStart(-1);
        return;
    }
    core->listenError.store(0);
    core->boundPort.store(core->listener.LocalPort());
    core->listening.store(true);
    core->ReportStart(1);
    while (!core->stop.load()) {
        core->WaitEvent(std::chrono::milliseconds(10),
                        [&] { return core->busy.load() < core->limits.maxConnections; });
        if (core->stop.load()) {
            break;
        }
        if (core->busy.load() >= core->limits.maxConnections) {
            continue;
        }
        std::shared_ptr<Conn> conn = core->TakeFreeConnection();
        if (!conn || core->stop.load()) {
            break;
        }
        bool accepted = false;
        try {
            accepted = core->listener.Accept(*conn);
        } catch (const SocketError&) {
            // Out of descriptors or memory, or a connection aborted before it was taken: none
            // of these ends the server. Wait a little (the cause may pass) and go on.
            if (core->stop.load()) {
                break;
            }
            core->failedAccepts.fetch_add(1);
            core->WaitEvent(std::chrono::milliseconds(core->limits.acceptRetryMs),
                            [] { return false; });
            continue;
        }
        if (!accepted) {
            core->WaitEvent(std::chrono::milliseconds(10), [] { return false; });
            continue;
        }
        if (core->stop.load()) {
            conn->Close();
            break;
        }
        if (!core->TakeAddressSlot(conn->PeerAddress())) {
            conn->Close();  // this address holds its share of the slots already
            continue;
        }
        conn->busy.store(true);
        core->busy.fetch_add(1);
        if (!conn->thread.Start([core, conn] { ServeConnection(core, conn); })) {
            core->ReleaseAddressSlot(conn->PeerAddress());
            conn->Close();
            conn->busy.store(false);
            core->busy.fetch_sub(1);
            platform::ShowMessage("线程创建失败,可能内存资源不足", "错误提示");
            break;
        }
    }
    core->listening.store(false);
    core->boundPort.store(0);
    core->listener.Close();
}

}  // namespace

template <class Conn>
YServerListen<Conn>::YServerListen(int readMode, ServerLimits limits)
    : core_(std::make_shared<Core>(readMode, limits)) {}

template <class Conn>
YServerListen<Conn>::~YServerListen() {
    Shutdown();
}

template <class Conn>
bool YServerListen<Conn>::StartListening(uint16_t port) {
    if (listenThread_.Held()) {
        return false;
    }
    core_->port.store(port);
    core_->stop.store(false);
    {
        std::lock_guard lock(core_->eventMutex);
        core_->stopSignalled = false;
        core_->startState = 0;
    }
    std::shared_ptr<Core> core = core_;
    if (!listenThread_.Start([core] { Listen<Conn>(core); })) {
        return false;
    }
    std::unique_lock lock(core_->eventMutex);
    core_->event.wait_for(lock, kStartWait, [&] { return core_->startState != 0; });
    return true;
}

template <class Conn>
void YServerListen<Conn>::StopListening(const WaitPump& pump) {
    core_->stop.store(true);
    {
        std::lock_guard lock(core_->eventMutex);
        core_->stopSignalled = true;
    }
    core_->event.notify_all();
    core_->listener.Interrupt();
    listenThread_.Join(kJoinDeadline, pump);
}

template <class Conn>
void YServerListen<Conn>::Shutdown(const WaitPump& pump) {
    StopListening(pump);
    std::vector<std::shared_ptr<Conn>> pool;
    {
        std::lock_guard lock(core_->poolMutex);
        pool = core_->pool;
    }
    for (const auto& conn : pool) {
        conn->Interrupt();
    }
    for (const auto& conn : pool) {
        conn->thread.Join(kJoinDeadline, pump);
    }
}

template <class Conn>
bool YServerListen<Conn>::IsListening() const {
    return core_->listening.load();
}

template <class Conn>
bool YServerListen<Conn>::HoldsListeningThread() const {
    return listenThread_.Held();
}

template <class Conn>
void YServerListen<Conn>::ReleaseEndedThread() {
    if (listenThread_.Held() && !core_->listening.load()) {
        listenThread_.Join();
    }
}

template <class Conn>
bool YServerListen<Conn>::AddHandler(std::shared_ptr<IServerHandle<Conn>> handler, bool owned) {
    if (!handler || !handler->OnAttach(*this)) {
        return false;
    }
    std::lock_guard lock(core_->handlerMutex);
    core_->handlers.push_back({std::move(handler), owned});
    return true;
}

template <class Conn>
void YServerListen<Conn>::DropOwnedHandlers() {
    std::lock_guard lock(core_->handlerMutex);
    std::erase_if(core_->handlers, [](const typename Core::Entry& e) { return e.owned; });
}

template <class Conn>
int YServerListen<Conn>::ListenError() const {
    return core_->listenError.load();
}

template <class Conn>
uint16_t YServerListen<Conn>::BoundPort() const {
    return core_->boundPort.load();
}

template <class Conn>
size_t YServerListen<Conn>::PoolSize() const {
    std::lock_guard lock(core_->poolMutex);
    return core_->pool.size();
}

template <class Conn>
int YServerListen<Conn>::BusyConnections() const {
    return core_->busy.load();
}

template <class Conn>
int YServerListen<Conn>::FailedAccepts() const {
    return core_->failedAccepts.load();
}

template class YServerListen<YFTrans_Recv>;

}  // namespace zv::transfer
