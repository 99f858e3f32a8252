// The LAN transfer members of INetLayer: the receive server, the transfer records the page
// polls, sending files and command requests.
#include "script/net_layer_transfer.h"

#include <glib.h>

#include <mutex>
#include <new>
#include <thread>

#include "base/debug_output.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "script/apartment.h"
#include "script/connection.h"
#include "script/net_layer.h"
#include "transfer/command_request.h"
#include "transfer/port_check.h"
#include "transfer/server_check_user.h"
#include "transfer/transfer_list.h"
#include "transfer/upload_sender.h"
#include "transfer/worker_set.h"
#include "transfer/y_server_listen.h"

namespace zv::script {
namespace {

// Gateway discovery cannot be interrupted and may take its whole delay (20 s). The mapping
// thread owns everything it uses (its copy of the worker, the port, the shared stop flag), so
// after a short wait it is let go instead of holding up the end of the program.
constexpr std::chrono::milliseconds kPortMappingDeadline{300};

std::mutex& PortMappingMutex() {
    static std::mutex mutex;
    return mutex;
}

PortMappingWorker& PortMappingSlot() {
    static PortMappingWorker worker;
    return worker;
}

// True for a VARIANT that holds an integer of any width with value -1.
bool IsIntegerMinusOne(const Variant& v) {
    switch (v.type()) {
        case VT_I1:
        case VT_I2:
        case VT_I4:
        case VT_I8:
        case VT_INT:
            return v.IntegerValue() == -1;
        default:
            return false;
    }
}

// A new view of a record; the message boxes tell why when it cannot be made.
Variant MakeView(std::shared_ptr<transfer::TransferRecord> record) {
    try {
        return Variant::Object(std::make_shared<CConnection>(std::move(record)));
    } catch (const std::bad_alloc&) {
        platform::ShowMessage("创建失败！", "提示");
    } catch (...) {
        platform::ShowMessage("Unanticipated exception initializing ICalcDlgPtr object.", "提示");
    }
    return Variant::Object(nullptr);
}

}  // namespace

transfer::EventAnswer ToEventAnswer(const Variant& answer) {
    if (answer.IsText()) {
        return transfer::EventAnswer::Text(answer.TextValue());
    }
    if (answer.type() == VT_BOOL) {
        return answer.IntegerValue() == 0 ? transfer::EventAnswer::Refuse()
                                          : transfer::EventAnswer{};
    }
    if (answer.IsNumber()) {
        return transfer::EventAnswer::AskAgain();
    }
    return {};
}

void SetPortMappingWorker(PortMappingWorker worker) {
    std::lock_guard lock(PortMappingMutex());
    PortMappingSlot() = std::move(worker);
}

void PumpMainThread() {
    if (!Apartment::IsMainThread()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return;
    }
    GMainContext* context = g_main_context_get_thread_default();
    if (context == nullptr) {
        context = g_main_context_default();
    }
    g_main_context_iteration(context, FALSE);
}

// The server event function as the receive server sees it: called on connection threads,
// run on the main thread through the apartment.
class NetLayerTransfer::PageEvents : public transfer::ServerEvents {
public:
    void SetFunction(DispatchPtr function) {
        std::lock_guard lock(mutex_);
        function_ = std::move(function);
    }

    transfer::EventAnswer Raise(int eventNumber, int32_t value, const std::string& first,
                                const std::string& second) override {
        DispatchPtr function;
        {
            std::lock_guard lock(mutex_);
            function = function_;
        }
        if (!function) {
            return {};
        }
        InvokeResult result = Apartment::CallFunction(
            function, {Variant::Long(eventNumber), Variant::Long(value), Variant::String(first),
                       Variant::String(second), Variant::Missing()});
        if (!result.ok()) {
            return {};
        }
        return ToEventAnswer(result.value());
    }

private:
    std::mutex mutex_;
    DispatchPtr function_;
};

NetLayerTransfer::NetLayerTransfer(settings::CFtsOption& options, transfer::RecordStore records)
    : options_(options), records_(records), events_(std::make_shared<PageEvents>()) {}

NetLayerTransfer::~NetLayerTransfer() {
    if (portMappingStop_) {
        portMappingStop_->store(true);
    }
    if (portMapping_) {
        portMapping_->Join(kPortMappingDeadline, PumpMainThread);
    }
    events_->SetFunction(nullptr);
    if (server_) {
        server_->Shutdown(PumpMainThread);
    }
}

Variant NetLayerTransfer::StartServer(const Variant& h, const Variant& flag) {
    if (h.type() == VT_DISPATCH && h.ObjectValue()) {
        events_->SetFunction(h.ObjectValue());
    }
    if (!server_) {
        server_ = std::make_unique<transfer::YServerListen<transfer::YFTrans_Recv>>(
            transfer::kReadModeHead);
    }
    if (!checkUser_) {
        checkUser_ =
            std::make_shared<transfer::ServerCheckUser>(events_, options_.saveDirectory, records_);
        server_->AddHandler(checkUser_, true);
    }
    if (IsIntegerMinusOne(flag)) {
        if (server_->IsListening()) {
            return Variant::Short(-1);
        }
        server_->ReleaseEndedThread();
        return Variant::Short(0);
    }
    const auto port = static_cast<uint16_t>(options_.port);
    if (server_->HoldsListeningThread() || !server_->StartListening(port)) {
        base::DebugOutput("MainServer oreadly exisit");
        return Variant::Short(0);
    }
    // The gateway port mapping runs on its own worker, and only when the user asked for it.
    if (options_.ReadInt("dll", kPortMappingSetting, 0) != 1) {
        return Variant::Short(1);
    }
    PortMappingWorker worker;
    {
        std::lock_guard lock(PortMappingMutex());
        worker = PortMappingSlot();
    }
    if (worker) {
        if (portMappingStop_) {
            portMappingStop_->store(true);
        }
        if (portMapping_) {
            portMapping_->Join(kPortMappingDeadline, PumpMainThread);
        }
        portMappingStop_ = std::make_shared<std::atomic<bool>>(false);
        portMapping_ = std::make_unique<transfer::WorkerThread>();
        portMapping_->Start([worker, port, stop = portMappingStop_] { worker(port, *stop); });
    }
    return Variant::Short(1);
}

Variant NetLayerTransfer::StopServer() {
    if (server_) {
        server_->StopListening(PumpMainThread);
        server_->DropOwnedHandlers();
    }
    checkUser_.reset();
    events_->SetFunction(nullptr);
    return Variant::Long(0);
}

std::string NetLayerTransfer::ChangePort(const Variant& port) {
    const std::optional<int32_t> number =
        port.IsNumber() || port.IsText() ? port.ToLong() : std::nullopt;
    if (!number || *number < 1 || *number > 65535) {
        return "端口必须是 1 到 65535 之间的整数";
    }
    const auto wanted = static_cast<uint16_t>(*number);
    const bool listening = server_ && server_->IsListening();
    if (listening && server_->BoundPort() == wanted) {
        if (options_.port != wanted) {
            options_.port = wanted;
            options_.Save();
        }
        return "";
    }
    // Tried on its own first, so a port that cannot be opened never stops the running server.
    if (const int error = transfer::TryListen(wanted)) {
        return transfer::PortProblemText(wanted, error);
    }
    const int old = options_.port;
    if (listening) {
        server_->StopListening(PumpMainThread);
        server_->StartListening(wanted);
        if (!server_->IsListening()) {
            // Taken in the moment between the try and the move: back to the old port.
            std::string why = transfer::PortProblemText(wanted, server_->ListenError());
            server_->ReleaseEndedThread();
            server_->StartListening(static_cast<uint16_t>(old));
            return why;
        }
    }
    options_.port = wanted;
    options_.Save();
    return "";
}

std::string NetLayerTransfer::ListenProblem() const {
    if (!server_ || server_->IsListening() || server_->ListenError() == 0) {
        return "";
    }
    return transfer::PortProblemText(options_.port, server_->ListenError());
}

NetLayerTransfer& CNetLayer::Transfer() {
    if (!transfer_) {
        transfer_ = std::make_shared<NetLayerTransfer>(options_, records_);
    }
    return *transfer_;
}

Variant CNetLayer::StartServer(const CallArgs& args) {
    return Transfer().StartServer(args[0], args[1]);
}

Variant CNetLayer::StopServer(const CallArgs&) {
    return Transfer().StopServer();
}

// Our own members for a settings panel that tells the truth: each answers '' when the change
// was made, else the reason it was not (and nothing changed).
Variant CNetLayer::ChangePort(const CallArgs& args) {
    return Variant::String(Transfer().ChangePort(args[0]));
}

Variant CNetLayer::get_ListenError(const CallArgs&) {
    return Variant::String(Transfer().ListenProblem());
}

// nIndex -1: the oldest new incoming record; otherwise the record with that id.
Variant CNetLayer::get_Connections(const CallArgs& args) {
    const int32_t index = args.Long(0);
    int64_t id = index;
    if (index == -1) {
        id = records_.queue.TakeOldest();
        if (id < 0) {
            return Variant::Object(nullptr);
        }
    }
    auto record = records_.list.Find(static_cast<uint32_t>(id));
    if (!record) {
        return Variant::Object(nullptr);
    }
    return MakeView(std::move(record));
}

Variant CNetLayer::GetNewConnectionSeq(const CallArgs&) {
    return Variant::Long(static_cast<int32_t>(records_.queue.TakeOldest()));
}

Variant CNetLayer::get_nRecvTotFilesNumber(const CallArgs&) {
    return Variant::Long(records_.queue.ReceivedCount());
}

// Sends one file: the view of its record comes back at once, the upload runs on a worker.
// p1 and p2 are accepted and not used; p3 likewise.
Variant CNetLayer::PostFiles(const CallArgs& args) {
    const std::string& path = args.Text(1);
    const platform::FileKind kind = platform::GetFileKind(path);
    if (kind == platform::FileKind::Missing || kind == platform::FileKind::Device) {
        return Variant::Boolean(false);
    }
    transfer::SendJob job{args.Text(0), path, args.Text(2), transfer::CreateSendRecord(path)};
    if (kind == platform::FileKind::Directory) {
        // A folder is taken but not expanded: the upload fails when it opens it.
        job.record->EditTexts([](transfer::RecordTexts& t) { t.fileData = {}; });
    }
    Variant view = MakeView(job.record);
    if (!view.ObjectValue()) {
        return Variant::Boolean(false);
    }
    auto record = job.record;
    const bool started =
        transfer::WorkerSet::Transfers().Start([job = std::move(job)] { transfer::RunUpload(job); },
                                               [record] { record->jobStop.store(true); });
    if (!started) {
        return Variant::Boolean(false);
    }
    return view;
}

// A request on a worker whose reply body goes to jsfun with jsP1; the result is always false.
Variant CNetLayer::TestCMD(const CallArgs& args) {
    const DispatchPtr& function = args.Object(1);
    if (!function) {
        return Variant::Boolean(false);
    }
    std::optional<std::string> form;
    if (args[4].IsText()) {
        form = args[4].TextValue();
    }
    auto stop = std::make_shared<std::atomic<bool>>(false);
    transfer::WorkerSet::Transfers().Start(
        [function, url = args.Text(0), p1 = args.Text(2), header = args.Text(3), form, stop] {
            std::optional<std::string> body = transfer::RunCommandRequest(url, header, form);
            if (stop->load()) {
                return;  // the program is ending: no page to call
            }
            Apartment::CallFunction(
                function,
                {body ? Variant::String(*body) : Variant::Boolean(false), Variant::String(p1)});
        },
        [stop] { stop->store(true); });
    return Variant::Boolean(false);
}

}  // namespace zv::script
