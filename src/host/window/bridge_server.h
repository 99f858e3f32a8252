#pragma once

// zv's half of the page bridge: the private socket the web-process extension connects to, the
// table of native objects the page holds, page values zv holds, and the three ways zv calls the
// page's script (named function, script text, function object).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bridge/channel.h"
#include "bridge/protocol.h"
#include "host/window/external_answer.h"
#include "script/dispatch.h"

namespace zv::host {

class BridgeConnection;

/// The listening socket and the one connection of the page's web process.
///
/// Main thread only, except where a method says otherwise: calls into the page made on another
/// thread are handed to the main-thread apartment first.
class BridgeServer {
public:
    /// Makes a private folder (0700) with the listening socket under `runtimeFolder`.
    explicit BridgeServer(const std::string& runtimeFolder);
    ~BridgeServer();
    BridgeServer(const BridgeServer&) = delete;
    BridgeServer& operator=(const BridgeServer&) = delete;

    /// False when the socket could not be made.
    bool IsListening() const { return listenFd_ >= 0; }
    /// Path of the socket the extension connects to.
    const std::string& socketPath() const { return socketPath_; }
    /// The private folder holding the socket (the web process's sandbox must reach it).
    const std::string& socketFolder() const { return folder_; }
    /// True while a web process is connected.
    bool IsConnected() const;

    /// Creates an object by ProgID for `new ActiveXObject(progId)`; null when unknown.
    std::function<script::DispatchPtr(std::string_view progId)> createObject;
    /// Answers the page's request for its external object.
    std::function<ExternalAnswer()> getExternal;
    /// Told when a web process has connected.
    std::function<void()> onConnected;

    /// Calls a named page function. Nothing when the page does not define it, when it threw,
    /// or when no page is connected; otherwise its result (VT_EMPTY for undefined).
    std::optional<script::Variant> CallFunction(std::string_view name,
                                                std::vector<script::Variant> args = {});
    /// Runs a script text in the page; false when it could not run or threw.
    bool RunScript(std::string_view text);
    /// True when the page defines a global function of this name.
    bool HasFunction(std::string_view name);
    /// The value of a script expression (page objects come back as function objects).
    script::InvokeResult Evaluate(std::string_view expression);

    /// Number of native objects the connected page holds handles to now.
    size_t NativeHandleCount() const;

private:
    void Accept();
    std::shared_ptr<BridgeConnection> Current() const { return connection_; }
    script::InvokeResult CallPage(bridge::WireMessage call);

    std::string folder_;
    std::string socketPath_;
    int listenFd_ = -1;
    unsigned listenWatch_ = 0;
    std::shared_ptr<BridgeConnection> connection_;
};

/// A page value (function or object) held by zv: calling DISPID_VALUE runs the function; other
/// names reach the value's members. Any thread may hold or drop one; calls run on the main
/// thread (through the apartment when made elsewhere).
class PageObject final : public script::Dispatch {
public:
    PageObject(std::weak_ptr<BridgeConnection> connection, std::weak_ptr<bridge::Channel> channel,
               uint64_t handle);
    ~PageObject() override;

    /// The page's handle of the value.
    uint64_t handle() const { return handle_; }
    /// True when this value lives in the given connection's page.
    bool BelongsTo(const BridgeConnection* connection) const;

    std::optional<script::DISPID> GetIdOfName(std::string_view name) const override;
    script::InvokeResult Invoke(script::DISPID id, script::InvokeKind kind,
                                std::vector<script::Variant> args) override;

private:
    std::weak_ptr<BridgeConnection> connection_;
    std::weak_ptr<bridge::Channel> channel_;
    uint64_t handle_;
    mutable std::mutex namesMutex_;
    mutable std::vector<std::string> names_;  ///< dynamic DISPIDs 1.. of member names
};

/// One connected web process: the channel, and the native objects its page holds.
class BridgeConnection : public std::enable_shared_from_this<BridgeConnection> {
public:
    BridgeConnection(BridgeServer& server, int fd);
    ~BridgeConnection();

    /// Starts serving calls from the page through the main loop.
    void Start();
    /// The channel (shared so that page values can release from any thread).
    const std::shared_ptr<bridge::Channel>& channel() const { return channel_; }
    /// Sends a call to the page and waits for the reply (main thread).
    bridge::WireMessage Call(bridge::WireMessage call);

    /// Converts a value for the page (registering native objects).
    bridge::WireValue ToWire(const script::Variant& value);
    /// Converts a value from the page.
    script::Variant FromWire(const bridge::WireValue& value);
    /// Number of native handles the page holds.
    size_t HandleCount() const { return handles_.size(); }

private:
    bridge::WireMessage Serve(bridge::WireMessage& call);
    void OnRelease(const bridge::WireMessage& release);
    uint32_t TypeIdOf(const script::Dispatch& object);

    struct Held {
        script::DispatchPtr object;
        uint32_t sent = 0;
    };
    struct TypeKey {
        const void* table;
        std::string name;
        bool operator<(const TypeKey& o) const {
            return table != o.table ? table < o.table : name < o.name;
        }
    };

    BridgeServer& server_;
    std::shared_ptr<bridge::Channel> channel_;
    unsigned watch_ = 0;
    std::unordered_map<uint64_t, Held> handles_;
    std::unordered_map<const script::Dispatch*, uint64_t> handleOf_;
    uint64_t nextHandle_ = 1;
    std::map<TypeKey, uint32_t> typeIds_;
    std::vector<std::string> typeInfo_;  ///< type id - 1 -> encoded member list
};

}  // namespace zv::host
