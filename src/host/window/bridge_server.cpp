/*
 * Links this process to the web process over a Unix socket that only this user can reach.
 * BridgeServer owns the listening socket and one live BridgeConnection. Each connection wraps a
 * bridge::Channel: it answers page calls into native objects in Serve and sends native calls into
 * the page through Call. Native objects passed to the page stay in handles_ with a count of sends
 * until the page releases them, while page objects arrive as PageObject proxies that release their
 * handle when destroyed. Calls into the page run on the main thread, and the main loop keeps
 * turning while a reply is awaited.
 */
#include "host/window/bridge_server.h"

#include <glib-unix.h>
#include <glib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/debug_output.h"
#include "script/apartment.h"

namespace zv::host {
namespace {

using bridge::CallKind;
using bridge::CallTarget;
using bridge::ReplyStatus;
using bridge::WireMessage;
using bridge::WireType;
using bridge::WireValue;
using script::DispatchError;
using script::InvokeResult;
using script::Variant;

// A reply usually arrives within this time; polling until then saves a wake-up.
constexpr std::chrono::microseconds kSpin{100};

// While zv waits for the page, the main loop keeps running: the page's alert() and other
// synchronous requests to this process, window events and calls handed over by workers are all
// served nested inside the wait.
void MainLoopBlock(int fd, const std::function<bool()>& ready) {
    // The fd source exists only to wake g_main_context_iteration when the socket becomes readable
    // or closes; its callback does nothing and keeps the source attached. Without it the iteration
    // could sleep with a reply already waiting until some unrelated event arrived. ready() is
    // checked before each iteration, so a reply that is already there returns at once.
    GMainContext* context = g_main_context_default();
    GSource* source =
        g_unix_fd_source_new(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
    g_source_set_callback(source, G_SOURCE_FUNC(+[](int, GIOCondition, gpointer) -> gboolean {
                              return G_SOURCE_CONTINUE;
                          }),
                          nullptr, nullptr);
    g_source_attach(source, context);
    while (!ready()) {
        g_main_context_iteration(context, TRUE);
    }
    // Destroy detaches the source from the context; unref then drops the reference that
    // g_unix_fd_source_new gave.
    g_source_destroy(source);
    g_source_unref(source);
}

// NotFound maps to member-not-found with a fixed text; any other non-Ok status becomes an
// exception that carries the page's error text.
InvokeResult ErrorOf(const WireMessage& reply) {
    if (reply.status == ReplyStatus::NotFound) {
        return DispatchError{script::DISP_E_MEMBERNOTFOUND, "the page has no such member"};
    }
    return DispatchError{script::DISP_E_EXCEPTION, reply.error};
}

// Runs `work` on the main thread: directly there, through the apartment elsewhere.
InvokeResult OnMainThread(const std::function<InvokeResult()>& work) {
    // On the main thread the work runs in place, so a nested call made from inside a wait is
    // served directly.
    if (script::Apartment::IsMainThread()) {
        return work();
    }
    return script::Apartment::Invoke(work);
}

// Formats the code as its 32-bit unsigned pattern: -1 gives 0xFFFFFFFF and 255 gives 0x000000FF.
// The 16 bytes hold the ten characters and the NUL.
std::string HexCode(int32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

}  // namespace

// ---- BridgeServer ----

BridgeServer::BridgeServer(const std::string& runtimeFolder) {
    // runtimeFolder must end with a separator, because the pattern is appended to it directly.
    // mkdtemp replaces the six X's in place, and the folder is narrowed to this user before the
    // socket appears in it.
    std::string pattern = runtimeFolder + "zv-bridge-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        base::DebugOutput("bridge: cannot make the socket folder under " + runtimeFolder);
        return;
    }
    chmod(pattern.c_str(), 0700);
    folder_ = pattern;
    socketPath_ = folder_ + "/s";
    // The listener is non-blocking, so Accept's loop ends when accept4 finds nothing more.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the path and its NUL. A longer path leaves the server without a
    // listener, so no connection can ever form; folder_ is already set, so the destructor still
    // removes the folder.
    if (fd < 0 || socketPath_.size() >= sizeof address.sun_path) {
        if (fd >= 0) {
            close(fd);
        }
        return;
    }
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 4) != 0) {
        base::DebugOutput("bridge: cannot listen on " + socketPath_);
        close(fd);
        return;
    }
    chmod(socketPath_.c_str(), 0600);
    listenFd_ = fd;
    // Each readable event on the listener drains every pending connection; the watch lives until
    // the destructor removes it.
    listenWatch_ = g_unix_fd_add(
        fd, G_IO_IN,
        [](int, GIOCondition, gpointer self) -> gboolean {
            static_cast<BridgeServer*>(self)->Accept();
            return G_SOURCE_CONTINUE;
        },
        this);
}

BridgeServer::~BridgeServer() {
    // The watch goes first so Accept cannot run during teardown. The socket is unlinked before
    // rmdir, which only removes an empty folder.
    if (listenWatch_ != 0) {
        g_source_remove(listenWatch_);
    }
    connection_.reset();
    if (listenFd_ >= 0) {
        close(listenFd_);
    }
    if (!socketPath_.empty()) {
        unlink(socketPath_.c_str());
    }
    if (!folder_.empty()) {
        rmdir(folder_.c_str());
    }
}

void BridgeServer::Accept() {
    while (true) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return;  // EAGAIN: nothing (more) to accept; the listener never blocks
        }
        ucred peer{};
        socklen_t size = sizeof peer;
        // SO_PEERCRED gives the peer's uid; a connection from any other user is closed and the
        // loop moves on.
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid()) {
            base::DebugOutput("bridge: refused a connection from another user");
            close(fd);
            continue;
        }
        // A new web process (first start, or after the old one died) replaces the old one.
        if (connection_) {
            // Closing the old channel ends its link at once. Callers that copied the old shared
            // pointer keep the object alive but find its channel closed.
            connection_->channel()->Close();
        }
        // make_shared is needed because Start's callback, Call and Serve use shared_from_this.
        // Start must follow construction so that the watch sees an object already owned by a
        // shared pointer.
        connection_ = std::make_shared<BridgeConnection>(*this, fd);
        connection_->Start();
        if (onConnected) {
            onConnected();
        }
    }
}

bool BridgeServer::IsConnected() const {
    return connection_ && connection_->channel()->IsOpen();
}

size_t BridgeServer::NativeHandleCount() const {
    return connection_ ? connection_->HandleCount() : 0;
}

InvokeResult BridgeServer::CallPage(WireMessage call) {
    return OnMainThread([&]() -> InvokeResult {
        // The local copy keeps the connection alive while Call waits, because a new web process
        // accepted during the nested main loop replaces connection_.
        std::shared_ptr<BridgeConnection> connection = connection_;
        if (!connection || !connection->channel()->IsOpen()) {
            return DispatchError{script::DISP_E_MEMBERNOTFOUND, "no page is connected"};
        }
        WireMessage reply = connection->Call(std::move(call));
        if (reply.status != ReplyStatus::Ok) {
            return ErrorOf(reply);
        }
        return connection->FromWire(reply.result);
    });
}

std::optional<Variant> BridgeServer::CallFunction(std::string_view name,
                                                  std::vector<Variant> args) {
    InvokeResult result = OnMainThread([&]() -> InvokeResult {
        // Arguments are converted inside the main-thread work because ToWire registers objects in
        // the connection's handle tables.
        std::shared_ptr<BridgeConnection> connection = connection_;
        if (!connection) {
            return DispatchError{script::DISP_E_MEMBERNOTFOUND, "no page is connected"};
        }
        WireMessage call;
        call.target = CallTarget::PageFunction;
        call.name = name;
        for (const Variant& a : args) {
            call.args.push_back(connection->ToWire(a));
        }
        WireMessage reply = connection->Call(std::move(call));
        if (reply.status != ReplyStatus::Ok) {
            // Only a page exception is logged. A missing function and an absent page also yield
            // nothing, so callers cannot tell these cases apart from the result.
            if (reply.status == ReplyStatus::Exception) {
                base::DebugOutput("page function " + std::string(name) + ": " + reply.error);
            }
            return ErrorOf(reply);
        }
        return connection->FromWire(reply.result);
    });
    if (!result.ok()) {
        return std::nullopt;
    }
    return std::move(result.value());
}

// The script text travels in the message's name field. The bool only says whether the page
// reported success, and failures are logged.
bool BridgeServer::RunScript(std::string_view text) {
    WireMessage call;
    call.target = CallTarget::PageScript;
    call.name = text;
    InvokeResult result = CallPage(std::move(call));
    if (!result.ok()) {
        base::DebugOutput("script text failed: " + result.error().message);
    }
    return result.ok();
}

bool BridgeServer::HasFunction(std::string_view name) {
    WireMessage call;
    call.target = CallTarget::PageExists;
    call.name = name;
    InvokeResult result = CallPage(std::move(call));
    // Only a nonzero boolean reply counts; an error, a missing page or a reply of any other type
    // gives false.
    return result.ok() && result.value().type() == script::VT_BOOL &&
           result.value().IntegerValue() != 0;
}

InvokeResult BridgeServer::Evaluate(std::string_view expression) {
    WireMessage call;
    call.target = CallTarget::PageEval;
    call.name = expression;
    // Returns the page's result converted by FromWire, or the DispatchError from CallPage.
    return CallPage(std::move(call));
}

// ---- PageObject ----

PageObject::PageObject(std::weak_ptr<BridgeConnection> connection,
                       std::weak_ptr<bridge::Channel> channel, uint64_t handle)
    : connection_(std::move(connection)), channel_(std::move(channel)), handle_(handle) {}

PageObject::~PageObject() {
    // Any thread: the channel's release is thread-safe and needs nothing else.
    if (auto channel = channel_.lock()) {
        // Because the channel pointer is weak, nothing is sent once the channel is gone. Each
        // proxy releases exactly one count, matching the single arrival in FromWire that created
        // it.
        channel->SendRelease(bridge::HandleSide::Page, handle_, 1);
    }
}

bool PageObject::BelongsTo(const BridgeConnection* connection) const {
    // A proxy from an earlier connection locks to null and so never matches. ToWire then sends it
    // to the new page as a native object instead of a page handle.
    auto mine = connection_.lock();
    return mine.get() == connection;
}

std::optional<script::DISPID> PageObject::GetIdOfName(std::string_view name) const {
    // Ids are one-based positions in names_, and any unseen name is added, so every name gets an
    // id: "a" gives 1, then "b" gives 2, and "a" again gives 1. Whether the page has the member is
    // learned only in Invoke. The lock serialises callers on different threads.
    std::lock_guard lock(namesMutex_);
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) {
            return static_cast<script::DISPID>(i + 1);
        }
    }
    names_.emplace_back(name);
    return static_cast<script::DISPID>(names_.size());
}

InvokeResult PageObject::Invoke(script::DISPID id, script::InvokeKind kind,
                                std::vector<Variant> args) {
    return OnMainThread([&]() -> InvokeResult {
        std::shared_ptr<BridgeConnection> connection = connection_.lock();
        if (!connection || !connection->channel()->IsOpen()) {
            return DispatchError{script::DISP_E_EXCEPTION, "the page of this function is gone"};
        }
        WireMessage call;
        call.target = CallTarget::PageObject;
        call.handle = handle_;
        // DISPID_VALUE leaves the name empty, so the call targets the page object itself; other
        // ids outside 1..names_.size() are refused.
        if (id != script::DISPID_VALUE) {
            std::lock_guard lock(namesMutex_);
            if (id < 1 || static_cast<size_t>(id) > names_.size()) {
                return DispatchError{script::DISP_E_MEMBERNOTFOUND, "unknown member"};
            }
            call.name = names_[static_cast<size_t>(id) - 1];
        }
        // Method is tested first, so a kind that admits both method and get is sent as a method
        // call; a kind that admits neither becomes a put.
        call.kind = script::Admits(kind, script::InvokeKind::Method) ? CallKind::Method
                    : script::Admits(kind, script::InvokeKind::Get)  ? CallKind::Get
                                                                     : CallKind::Put;
        for (const Variant& a : args) {
            call.args.push_back(connection->ToWire(a));
        }
        WireMessage reply = connection->Call(std::move(call));
        if (reply.status != ReplyStatus::Ok) {
            return ErrorOf(reply);
        }
        return connection->FromWire(reply.result);
    });
}

// ---- BridgeConnection ----

BridgeConnection::BridgeConnection(BridgeServer& server, int fd)
    : server_(server),
      channel_(std::make_shared<bridge::Channel>(
          fd, [this](WireMessage& call) { return Serve(call); },
          [this](const WireMessage& release) { OnRelease(release); })) {
    // The channel first polls for up to kSpin before it falls back to MainLoopBlock.
    channel_->SetSpin(kSpin);
    channel_->SetBlockHook(MainLoopBlock);
}

BridgeConnection::~BridgeConnection() {
    // The watch is removed before the channel closes, so its callback can never run for a
    // destroyed connection.
    if (watch_ != 0) {
        g_source_remove(watch_);
    }
    channel_->Close();
}

void BridgeConnection::Start() {
    watch_ = g_unix_fd_add(
        channel_->fd(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
        [](int, GIOCondition, gpointer data) -> gboolean {
            auto* self = static_cast<BridgeConnection*>(data);
            // Serving can run a nested main loop in which connection_ may be replaced, so a shared
            // pointer keeps this object alive until the callback returns.
            std::shared_ptr<BridgeConnection> keep = self->shared_from_this();
            if (self->channel_->ServeReady()) {
                return G_SOURCE_CONTINUE;
            }
            // The web process is gone: whatever its page held is released.
            self->watch_ = 0;
            // Clearing the maps drops every native object the dead page still held. The watch id
            // was reset to 0 just before, so the destructor does not remove a source that is
            // already gone.
            self->handles_.clear();
            self->handleOf_.clear();
            return G_SOURCE_REMOVE;
        },
        this);
}

WireMessage BridgeConnection::Call(WireMessage call) {
    // Both copies keep the connection and its channel alive through the nested main loop that the
    // call may run.
    std::shared_ptr<BridgeConnection> keep = shared_from_this();
    std::shared_ptr<bridge::Channel> channel = channel_;
    return channel->Call(std::move(call));
}

uint32_t BridgeConnection::TypeIdOf(const script::Dispatch& object) {
    const auto members = object.Members();
    // The key is the member table's address plus the interface name, so objects that share one
    // table and interface share one type id.
    TypeKey key{members.data(), std::string(object.InterfaceName())};
    if (auto it = typeIds_.find(key); it != typeIds_.end()) {
        return it->second;
    }
    std::vector<bridge::WireMember> list;
    for (const script::MemberInfo& m : members) {
        uint32_t flags = 0;
        switch (m.kind) {
            case script::InvokeKind::Method:
                flags = bridge::kMemberMethod;
                break;
            case script::InvokeKind::Get:
                // A get with parameters is described apart from a plain property; unknown kinds
                // are described as methods.
                flags = m.params.empty() ? bridge::kMemberGet : bridge::kMemberGetWithArgs;
                break;
            case script::InvokeKind::Put:
                flags = bridge::kMemberPut;
                break;
            default:
                flags = bridge::kMemberMethod;
                break;
        }
        list.push_back({m.name, flags});
    }
    typeInfo_.push_back(bridge::EncodeTypeInfo(list));
    // Ids are one-based: the first type gets 1, and its description sits at typeInfo_[0], which is
    // where DescribeType looks it up.
    const uint32_t id = static_cast<uint32_t>(typeInfo_.size());
    typeIds_.emplace(std::move(key), id);
    return id;
}

WireValue BridgeConnection::ToWire(const Variant& v) {
    WireValue w;
    switch (v.type()) {
        case script::VT_EMPTY:
            break;
        case script::VT_NULL:
            w.type = WireType::Null;
            break;
        case script::VT_I2:
            w.type = WireType::I2;
            w.integer = v.IntegerValue();
            break;
        case script::VT_I4:
        // Several narrow types widen on the wire. Unsigned 16-bit and signed 8-bit values go as
        // I4, and FromWire brings them back as Long, not as their own type.
        case script::VT_UI2:
        case script::VT_I1:
            w.type = WireType::I4;
            w.integer = v.IntegerValue();
            break;
        case script::VT_INT:
        case script::VT_UINT:
            w.type = WireType::Int;
            w.integer = v.IntegerValue();
            break;
        case script::VT_UI1:
            w.type = WireType::UI1;
            w.integer = v.IntegerValue();
            break;
        case script::VT_UI4:
            w.type = WireType::UI4;
            w.integer = v.IntegerValue();
            break;
        case script::VT_I8:
        case script::VT_UI8:
            w.type = WireType::Int64;
            w.integer = v.IntegerValue();
            break;
        case script::VT_R4:
            w.type = WireType::R4;
            w.real = v.RealValue();
            break;
        case script::VT_R8:
        case script::VT_DATE:
        case script::VT_CY:
            w.type = WireType::R8;
            w.real = v.ToDouble().value_or(0);
            break;
        case script::VT_BSTR:
            w = WireValue::FromText(v.TextValue());
            break;
        case script::VT_BOOL:
            w = WireValue::FromBool(v.IntegerValue() != 0);
            break;
        case script::VT_ERROR:
            w.type = WireType::Error;
            w.integer = v.ErrorCode();
            break;
        case script::VT_DECIMAL: {
            const script::Decimal64 d = v.DecimalValue();
            // A magnitude up to INT64_MAX fits a signed integer with either sign. Above that, for
            // example 2^63, the value goes as a double and loses low bits.
            if (d.magnitude <= static_cast<uint64_t>(INT64_MAX)) {
                w.type = WireType::Int64;
                const auto m = static_cast<int64_t>(d.magnitude);
                w.integer = d.negative ? -m : m;
            } else {
                w = WireValue::FromR8(static_cast<double>(d.magnitude) * (d.negative ? -1 : 1));
            }
            break;
        }
        case script::VT_DISPATCH:
        case script::VT_UNKNOWN: {
            const script::DispatchPtr& object = v.ObjectValue();
            if (!object) {
                w.type = WireType::Null;
                break;
            }
            // A proxy of this connection's own page goes back as its page handle, so the page sees
            // its own object rather than a wrapper.
            if (auto* page = dynamic_cast<PageObject*>(object.get());
                page && page->BelongsTo(this)) {
                return WireValue::FromHandle(WireType::Page, page->handle());
            }
            uint64_t handle = 0;
            // The same object always reuses its handle, which handleOf_ finds by raw pointer;
            // handles_ holds the owning reference.
            if (auto it = handleOf_.find(object.get()); it != handleOf_.end()) {
                handle = it->second;
            } else {
                handle = nextHandle_++;
                handleOf_.emplace(object.get(), handle);
                handles_.emplace(handle, Held{object, 0});
            }
            // Each send counts once. An object sent twice and then released with count 1 is left
            // at sent 1 and kept; OnRelease erases it only when the count reaches 0.
            ++handles_[handle].sent;
            return WireValue::FromHandle(WireType::Native, handle, TypeIdOf(*object));
        }
        default:
            break;
    }
    return w;
}

Variant BridgeConnection::FromWire(const WireValue& w) {
    switch (w.type) {
        case WireType::Empty:
            return Variant();
        case WireType::Null:
            return Variant::Null();
        case WireType::I2:
            return Variant::Short(static_cast<int16_t>(w.integer));
        case WireType::I4:
            return Variant::Long(static_cast<int32_t>(w.integer));
        case WireType::Int:
            return Variant::Int(static_cast<int32_t>(w.integer));
        case WireType::UI1:
            return Variant::Byte(static_cast<uint8_t>(w.integer));
        case WireType::UI4:
            return Variant::ULong(static_cast<uint32_t>(w.integer));
        case WireType::Int64:
            // Int64 comes back as Decimal, so an 8-byte integer sent out returns as a decimal
            // value.
            return Variant::Decimal(w.integer);
        case WireType::R4:
            return Variant::Float(static_cast<float>(w.real));
        case WireType::R8:
            return Variant::Double(w.real);
        case WireType::Text:
            return Variant::String(w.text);
        case WireType::Bool:
            return Variant::Boolean(w.integer != 0);
        case WireType::Error:
            return Variant::Error(static_cast<script::HResult>(w.integer));
        case WireType::Native: {
            auto it = handles_.find(w.handle);
            // An unknown or already released native handle becomes a null object rather than an
            // error.
            return Variant::Object(it != handles_.end() ? it->second.object : nullptr);
        }
        case WireType::Page:
            // Each arrival makes a new proxy that holds only weak references, so the proxy does
            // not keep the connection or the channel alive.
            return Variant::Object(
                std::make_shared<PageObject>(weak_from_this(), channel_, w.handle));
    }
    return Variant();
}

WireMessage BridgeConnection::Serve(WireMessage& call) {
    // The native call may wait on the page in a nested main loop where connection_ can be
    // replaced; holding a shared pointer keeps this object alive meanwhile.
    std::shared_ptr<BridgeConnection> keep = shared_from_this();
    WireMessage reply;
    switch (call.target) {
        case CallTarget::NativeObject: {
            auto it = handles_.find(call.handle);
            if (it == handles_.end()) {
                reply.status = ReplyStatus::Exception;
                reply.error = "the object is no longer available";
                break;
            }
            // The local reference keeps the object alive even if a nested release erases its entry
            // during the call.
            script::DispatchPtr object = it->second.object;
            std::vector<Variant> args;
            args.reserve(call.args.size());
            for (const WireValue& a : call.args) {
                args.push_back(FromWire(a));
            }
            // The wire kind is cast straight to InvokeKind, so the two enumerations must share
            // their values.
            InvokeResult result = object->InvokeByName(
                call.name, static_cast<script::InvokeKind>(call.kind), std::move(args));
            if (result.ok()) {
                reply.result = ToWire(result.value());
            } else if (result.error().code == script::DISP_E_UNKNOWNNAME ||
                       result.error().code == script::DISP_E_MEMBERNOTFOUND) {
                // Unknown-name and member-not-found both become NotFound. Other failures carry
                // their message, or the code in hex when the message is empty.
                reply.status = ReplyStatus::NotFound;
            } else {
                reply.status = ReplyStatus::Exception;
                reply.error = result.error().message.empty() ? HexCode(result.error().code)
                                                             : result.error().message;
            }
            break;
        }
        case CallTarget::Create: {
            // With no createObject hook, or when the hook returns nothing, the page gets NotFound.
            script::DispatchPtr object =
                server_.createObject ? server_.createObject(call.name) : nullptr;
            if (object) {
                reply.result = ToWire(Variant::Object(object));
            } else {
                reply.status = ReplyStatus::NotFound;
            }
            break;
        }
        case CallTarget::External: {
            ExternalAnswer answer = server_.getExternal ? server_.getExternal() : ExternalAnswer{};
            switch (answer.kind) {
                case ExternalAnswer::Kind::Object:
                    reply.result = ToWire(Variant::Object(answer.object));
                    break;
                case ExternalAnswer::Kind::PageWindow:
                    reply.result = WireValue::FromHandle(WireType::Page, 0);
                    break;
                case ExternalAnswer::Kind::None:
                    reply.result.type = WireType::Null;
                    break;
            }
            break;
        }
        case CallTarget::DescribeType:
            // Here call.handle holds a type id from TypeIdOf, checked against 1..typeInfo_.size().
            if (call.handle >= 1 && call.handle <= typeInfo_.size()) {
                reply.result = WireValue::FromText(typeInfo_[call.handle - 1]);
            } else {
                reply.status = ReplyStatus::NotFound;
            }
            break;
        default:
            reply.status = ReplyStatus::NotFound;
            break;
    }
    return reply;
}

void BridgeConnection::OnRelease(const WireMessage& release) {
    // Releases for page-side handles are ignored here. An unknown handle, such as one cleared when
    // the page died, is ignored too.
    if (release.side != bridge::HandleSide::Native) {
        return;
    }
    auto it = handles_.find(release.handle);
    if (it == handles_.end()) {
        return;
    }
    Held& held = it->second;
    // The count stops at zero: releasing 5 of 3 sends leaves 0 instead of wrapping around.
    held.sent = release.count >= held.sent ? 0 : held.sent - release.count;
    if (held.sent == 0) {
        // The object is moved out first because handleOf_ is keyed by its raw pointer. Its
        // destruction comes only after both entries are gone.
        script::DispatchPtr object = std::move(held.object);
        handleOf_.erase(object.get());
        handles_.erase(it);
        // `object` is dropped here, on the main thread.
    }
}

}  // namespace zv::host
