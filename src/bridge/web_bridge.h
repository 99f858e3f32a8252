#pragma once

// The web-process half of the page bridge: gives the page window.external and ActiveXObject,
// forwards every access synchronously to zv, and runs zv's calls into the page.

#include <jsc/jsc.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bridge/channel.h"
#include "bridge/protocol.h"

namespace zv::bridge {

class WebBridge;

/// One page-side share of zv's references to a native object; dropping it tells zv.
struct NativeRef {
    WebBridge* bridge = nullptr;
    uint64_t handle = 0;
    uint32_t typeId = 0;
    uint32_t receipts = 0;  ///< times zv handed this handle to the page under this share
    ~NativeRef();
};

/// Members of a native type, by name.
struct TypeInfo {
    std::unordered_map<std::string, uint32_t> flags;     ///< exact name -> member flags
    std::unordered_map<std::string, std::string> lower;  ///< lower-case name -> exact name
    /// The exact spelling of a member name (exact first, then without regard to case).
    const std::string* Resolve(const std::string& name) const;
};

/// The instance behind one JS proxy object.
struct ProxyInstance {
    std::shared_ptr<NativeRef> ref;
    const TypeInfo* type = nullptr;
    std::unordered_map<std::string, JSCValue*> methods;  ///< bound method functions, by name
};

/// The bridge state of this web process.
class WebBridge {
public:
    /// Connects to zv's socket; false when that fails.
    bool Connect(const std::string& socketPath);
    /// Defines window.external and ActiveXObject in a fresh main-frame window.
    void OnWindowObjectCleared(JSCContext* context);

    /// The socket channel to zv.
    Channel& channel() { return *channel_; }

    // Used by the JSC callbacks.
    JSCValue* CallNative(JSCContext* context, WireMessage call);
    JSCValue* MethodFunction(JSCContext* context, ProxyInstance& proxy, const std::string& name,
                             CallKind kind);
    void ProxyFinalized(ProxyInstance* proxy);
    WireValue ToWire(JSCValue* value);
    JSCValue* FromWire(JSCContext* context, const WireValue& value);
    const TypeInfo* TypeOf(uint32_t typeId);
    /// GObjects to drop outside garbage collection (finalizers must not touch the heap).
    void DeferUnref(void* object);

private:
    WireMessage Serve(WireMessage& call);
    void OnRelease(const WireMessage& release);
    WireMessage Reply(JSCContext* context, JSCValue* result);
    void FlushDeferred();

    struct LiveProxy {
        ProxyInstance* instance = nullptr;
        JSCWeakValue* weak = nullptr;
    };
    struct PageEntry {
        JSCValue* value = nullptr;
        uint32_t sent = 0;
    };

    std::unique_ptr<Channel> channel_;
    JSCContext* context_ = nullptr;  ///< the main frame's current context (ref held)
    JSCClass* proxyClass_ = nullptr;
    std::unordered_map<uint32_t, std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<uint64_t, LiveProxy> proxies_;
    std::unordered_map<uint64_t, PageEntry> pageValues_;
    std::unordered_map<JSCValue*, uint64_t> pageHandles_;
    uint64_t nextPageHandle_ = 1;
    std::vector<void*> deferred_;
    unsigned deferredSource_ = 0;
};

}  // namespace zv::bridge
