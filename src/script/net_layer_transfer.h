#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "script/variant.h"
#include "settings/fts_option.h"
#include "transfer/server_events.h"
#include "transfer/transfer_list.h"

namespace zv::transfer {
class ServerCheckUser;
class YFTrans_Recv;
template <class Conn>
class YServerListen;
class WorkerThread;
}  // namespace zv::transfer

namespace zv::script {

/// The worker that maps the server port on the gateway when the receive server starts; it runs
/// on a thread of the file and transfer object and should end soon after stop is set.
/// The free setting ([dll]) that turns the router port mapping on; off unless it is 1 (the
/// receive port has no authentication beyond the user id, so it is not opened to the Internet
/// unasked).
inline constexpr std::string_view kPortMappingSetting = "portMapping";

using PortMappingWorker = std::function<void(uint16_t port, const std::atomic<bool>& stop)>;

/// Installs the port-mapping worker (none is installed by default: then nothing is mapped). It
/// runs only when the user turned mapping on: the free setting kPortMappingSetting is 1.
void SetPortMappingWorker(PortMappingWorker worker);

/// What a value the server event function returned means to the receive server: a string, the
/// boolean false (refused), a number ("being asked, ask again") or nothing of these.
transfer::EventAnswer ToEventAnswer(const Variant& answer);

/// Serves the waits of the main thread: while it waits for a worker, the calls that worker hands
/// to the main thread keep running. Off the main thread it just sleeps briefly.
void PumpMainThread();

/// The LAN transfer state of one file and transfer object (CNetLayer): its receive server, the
/// user check handler and the registered server event function.
class NetLayerTransfer {
public:
    /// Works on the given settings (port and default save folder); received files are recorded
    /// in records.
    NetLayerTransfer(settings::CFtsOption& options, transfer::RecordStore records);
    /// Stops the server and joins its threads.
    ~NetLayerTransfer();
    NetLayerTransfer(const NetLayerTransfer&) = delete;
    NetLayerTransfer& operator=(const NetLayerTransfer&) = delete;

    /// StartServer(h, flag): registers h, creates the server, answers the status query (flag
    /// -1) or starts listening.
    Variant StartServer(const Variant& h, const Variant& flag);
    /// StopServer: stops listening, drops the handler, revokes the event function.
    Variant StopServer();
    /// Moves the receive server to another port: the port is tried first, and only when it can
    /// be opened is it saved and a listening server moved to it; '' when done, else the reason
    /// (nothing changes then, and a running server keeps its port).
    std::string ChangePort(const Variant& port);
    /// Why the receive server does not listen after its last start ('' while it listens or
    /// before any start).
    std::string ListenProblem() const;

private:
    class PageEvents;

    settings::CFtsOption& options_;
    transfer::RecordStore records_;
    std::shared_ptr<PageEvents> events_;
    std::unique_ptr<transfer::YServerListen<transfer::YFTrans_Recv>> server_;
    std::shared_ptr<transfer::ServerCheckUser> checkUser_;
    std::unique_ptr<transfer::WorkerThread> portMapping_;
    std::shared_ptr<std::atomic<bool>> portMappingStop_;
};

}  // namespace zv::script
