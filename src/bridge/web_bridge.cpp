/*
 * Runs inside the web process, connects to zv over the bridge socket, and gives page scripts
 * window.external and an ActiveXObject constructor that both return proxies for objects living in
 * zv. A proxy is an instance of a registered JSC class: reading a member, writing a property or
 * calling a method becomes a Call message, using the member list fetched once per type id. In the
 * other direction, Serve answers zv's calls into the page by running global functions, scripts and
 * page objects that were handed to zv as numbered handles. Reference bookkeeping is kept in two
 * directions: receipts count native handles the page received, and sent counts page handles zv
 * received; each count is settled by Release messages. Connect must run first, since every
 * callback reaches the bridge through gBridge and its channel.
 */
#include "bridge/web_bridge.h"

#include <glib-unix.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstring>

namespace zv::bridge {
namespace {

// The JSC class name registered for proxies in each new context.
constexpr const char* kProxyClassName = "ZvObject";
// Lets the bridge recognise its own proxies when the page passes them back to zv.
constexpr const char* kHandleProperty = "__zv_handle__";
// Thrown into the page when zv answers NotFound for a member call.
constexpr const char* kNoMember = "Object doesn't support this property or method";
// Thrown by the ActiveXObject constructor whenever zv does not return a native object.
constexpr const char* kCannotCreate = "Automation server can't create object";
// How long a waiting call polls before it sleeps: a reply usually comes sooner, and polling
// saves the wake-up of a sleeping thread.
constexpr std::chrono::microseconds kSpin{100};

// Installs the external object (a getter that asks zv once per document, as the browser asks
// its host once) and the ActiveXObject constructor.
constexpr const char* kInstallScript = R"JS(
(function (getExternal, create) {
    Object.defineProperty(window, 'external', {
        configurable: true, enumerable: true,
        get: function () {
            var value = getExternal();
            Object.defineProperty(window, 'external',
                {configurable: true, enumerable: true, writable: true, value: value});
            return value;
        }
    });
    window.ActiveXObject = function ActiveXObject(progId) { return create(String(progId)); };
})
)JS";

// The bridge of this process; the extension entry point creates it.
WebBridge* gBridge = nullptr;

// Lowercases byte by byte, so only ASCII letters change. This is the key for case-insensitive
// member lookup.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Joins name and message, so a TypeError with message "boom" becomes "TypeError: boom". A missing
// name falls back to "Error".
std::string ExceptionText(JSCException* exception) {
    const char* message = jsc_exception_get_message(exception);
    const char* name = jsc_exception_get_name(exception);
    std::string text = name != nullptr ? name : "Error";
    if (message != nullptr) {
        text.append(": ").append(message);
    }
    return text;
}

// Bound method of a proxy: carries its own share of the handle so that a detached method
// (var f = obj.Method) keeps working after the proxy is gone.
struct MethodBinding {
    // A shared share of the native handle. The handle's Release is sent only when the proxy and
    // every binding made from it are gone.
    std::shared_ptr<NativeRef> ref;
    std::string name;
    // Method for real methods, Get for properties that take arguments.
    CallKind kind;
};

// The function behind a bound member: converts every JS argument with ToWire and sends one
// NativeObject call for the bound handle, name and kind.
JSCValue* OnMethodCalled(GPtrArray* args, gpointer data) {
    auto* binding = static_cast<MethodBinding*>(data);
    WireMessage call;
    call.target = CallTarget::NativeObject;
    call.kind = binding->kind;
    call.handle = binding->ref->handle;
    call.name = binding->name;
    for (guint i = 0; i < args->len; ++i) {
        call.args.push_back(gBridge->ToWire(static_cast<JSCValue*>(g_ptr_array_index(args, i))));
    }
    return gBridge->CallNative(jsc_context_get_current(), std::move(call));
}

// The destroy notify of the bound function: deleting the binding drops its share of the NativeRef.
void DeleteBinding(gpointer data) {
    std::unique_ptr<MethodBinding> owned(static_cast<MethodBinding*>(data));
}

// Called at most once per document, because the install script replaces the getter with the value
// it returns.
JSCValue* OnGetExternal(GPtrArray*, gpointer) {
    WireMessage call;
    call.target = CallTarget::External;
    return gBridge->CallNative(jsc_context_get_current(), std::move(call));
}

// Calls the channel directly instead of CallNative, so any failure, including NotFound, an
// exception or a non-native result, throws the single kCannotCreate message. A missing argument
// sends an empty ProgID.
JSCValue* OnCreate(GPtrArray* args, gpointer) {
    JSCContext* context = jsc_context_get_current();
    WireMessage call;
    call.target = CallTarget::Create;
    if (args->len > 0) {
        g_autofree char* progId = jsc_value_to_string(static_cast<JSCValue*>(args->pdata[0]));
        call.name = progId != nullptr ? progId : "";
    }
    WireMessage reply = gBridge->channel().Call(std::move(call));
    if (reply.status != ReplyStatus::Ok || reply.result.type != WireType::Native) {
        jsc_context_throw(context, kCannotCreate);
        return jsc_value_new_undefined(context);
    }
    return gBridge->FromWire(context, reply.result);
}

// JSC class callbacks of the proxies.

gboolean ProxyHas(JSCClass*, JSCContext*, gpointer instance, const char* name) {
    // The hidden handle property always exists, so ToWire can recognise a proxy. Other names exist
    // only if the type's member list resolves them.
    auto* proxy = static_cast<ProxyInstance*>(instance);
    if (std::strcmp(name, kHandleProperty) == 0) {
        return TRUE;
    }
    // "then" is never forwarded: a proxy must not look like a promise.
    if (proxy->type == nullptr || std::strcmp(name, "then") == 0) {
        return FALSE;
    }
    return proxy->type->Resolve(name) != nullptr;
}

// Returns the handle number for the hidden property, and returns no value for names the type
// lacks.
JSCValue* ProxyGet(JSCClass*, JSCContext* context, gpointer instance, const char* name) {
    auto* proxy = static_cast<ProxyInstance*>(instance);
    if (std::strcmp(name, kHandleProperty) == 0) {
        // The handle crosses as a JS number, so it stays exact only up to 2^53.
        return jsc_value_new_number(context, static_cast<double>(proxy->ref->handle));
    }
    const std::string* exact = proxy->type != nullptr ? proxy->type->Resolve(name) : nullptr;
    if (exact == nullptr) {
        return nullptr;
    }
    // at() cannot miss here, because TypeOf fills flags and lower together and Resolve returns a
    // key of flags.
    const uint32_t flags = proxy->type->flags.at(*exact);
    // Methods and properties that take arguments become cached function values, so obj.M === obj.M
    // holds. A plain property is fetched from zv right away.
    if ((flags & kMemberMethod) != 0) {
        return gBridge->MethodFunction(context, *proxy, *exact, CallKind::Method);
    }
    if ((flags & kMemberGetWithArgs) != 0) {
        return gBridge->MethodFunction(context, *proxy, *exact, CallKind::Get);
    }
    WireMessage call;
    call.target = CallTarget::NativeObject;
    call.kind = CallKind::Get;
    call.handle = proxy->ref->handle;
    call.name = *exact;
    return gBridge->CallNative(context, std::move(call));
}

// Returns FALSE for unknown or read-only names, so the write is not forwarded. A forwarded write
// always reports TRUE, even when zv throws.
gboolean ProxySet(JSCClass*, JSCContext* context, gpointer instance, const char* name,
                  JSCValue* value) {
    auto* proxy = static_cast<ProxyInstance*>(instance);
    const std::string* exact = proxy->type != nullptr ? proxy->type->Resolve(name) : nullptr;
    if (exact == nullptr || (proxy->type->flags.at(*exact) & kMemberPut) == 0) {
        return FALSE;
    }
    WireMessage call;
    call.target = CallTarget::NativeObject;
    call.kind = CallKind::Put;
    call.handle = proxy->ref->handle;
    call.name = *exact;
    call.args.push_back(gBridge->ToWire(value));
    JSCValue* result = gBridge->CallNative(context, std::move(call));
    // The put's result is not needed, and CallNative always returns a new reference.
    if (result != nullptr) {
        g_object_unref(result);
    }
    return TRUE;
}

// The JSC class destroy callback for a proxy's instance data.
void ProxyDestroy(gpointer instance) {
    gBridge->ProxyFinalized(static_cast<ProxyInstance*>(instance));
}

}  // namespace

// receipts counts how many times zv's handle reached the page. One Release returns them all, so a
// handle delivered three times gets a single Release with count 3.
NativeRef::~NativeRef() {
    if (receipts > 0) {
        bridge->channel().SendRelease(HandleSide::Native, handle, receipts);
    }
}

// An exact match wins, and then a lowercase match. The returned pointer is the stored canonical
// name, which the call then sends to zv.
const std::string* TypeInfo::Resolve(const std::string& name) const {
    if (auto it = flags.find(name); it != flags.end()) {
        return &it->first;
    }
    if (auto it = lower.find(Lower(name)); it != lower.end()) {
        return &it->second;
    }
    return nullptr;
}

// Publishes this bridge in gBridge before anything can fail, because every JSC callback reaches
// the bridge only through it.
bool WebBridge::Connect(const std::string& socketPath) {
    gBridge = this;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating NUL must fit in sun_path, which is why the copy below includes
    // the NUL.
    if (socketPath.size() >= sizeof address.sun_path) {
        close(fd);
        return false;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        g_warning("zvbridge: cannot connect to %s: %s", socketPath.c_str(), g_strerror(errno));
        close(fd);
        return false;
    }
    // The channel hands incoming calls to Serve and incoming releases to OnRelease.
    channel_ = std::make_unique<Channel>(
        fd, [this](WireMessage& call) { return Serve(call); },
        [this](const WireMessage& release) { OnRelease(release); });
    channel_->SetSpin(kSpin);
    // Calls from zv while the page is idle arrive through the web process's main loop.
    g_unix_fd_add(
        fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
        [](int, GIOCondition, gpointer self) -> gboolean {
            // When ServeReady reports false, the fd watch is removed and the channel stops being
            // polled from the main loop.
            return static_cast<WebBridge*>(self)->channel_->ServeReady() ? G_SOURCE_CONTINUE
                                                                         : G_SOURCE_REMOVE;
        },
        this);
    return true;
}

// Takes a reference to a new context and registers the proxy class in it, then runs the install
// script for every new window object.
void WebBridge::OnWindowObjectCleared(JSCContext* context) {
    if (context_ != context) {
        if (context_ != nullptr) {
            g_object_unref(context_);
        }
        context_ = static_cast<JSCContext*>(g_object_ref(context));
        // Only the get, set and has callbacks are given. The vtable is static because JSC keeps
        // the pointer.
        static JSCClassVTable vtable = {ProxyGet, ProxySet, ProxyHas, nullptr, nullptr,
                                        nullptr,  nullptr,  nullptr,  nullptr};
        proxyClass_ =
            jsc_context_register_class(context, kProxyClassName, nullptr, &vtable, ProxyDestroy);
    }
    // The script evaluates to a function expression, which is then called with the two native
    // callbacks.
    g_autoptr(JSCValue) install = jsc_context_evaluate(context, kInstallScript, -1);
    g_autoptr(JSCValue) getExternal = jsc_value_new_function_variadic(
        context, "external", G_CALLBACK(OnGetExternal), nullptr, nullptr, JSC_TYPE_VALUE);
    g_autoptr(JSCValue) create = jsc_value_new_function_variadic(
        context, "create", G_CALLBACK(OnCreate), nullptr, nullptr, JSC_TYPE_VALUE);
    JSCValue* params[] = {getExternal, create};
    g_autoptr(JSCValue) done = jsc_value_function_callv(install, 2, params);
    // Install errors are logged and cleared, so they are not left pending in the page's context.
    if (JSCException* exception = jsc_context_get_exception(context)) {
        g_warning("zvbridge: %s", ExceptionText(exception).c_str());
        jsc_context_clear_exception(context);
    }
}

// Unrefs queued by finalizers are done first, then one call runs through the channel. NotFound and
// Exception replies become JS throws, and every path returns a new reference.
JSCValue* WebBridge::CallNative(JSCContext* context, WireMessage call) {
    FlushDeferred();
    WireMessage reply = channel_->Call(std::move(call));
    switch (reply.status) {
        case ReplyStatus::Ok:
            return FromWire(context, reply.result);
        case ReplyStatus::NotFound:
            jsc_context_throw(context, kNoMember);
            break;
        case ReplyStatus::Exception:
            jsc_context_throw(context, reply.error.c_str());
            break;
    }
    return jsc_value_new_undefined(context);
}

// Each proxy caches one function per member name. The cache owns one reference, and each caller
// gets another. Ownership of the binding passes to the function, which frees it through
// DeleteBinding.
JSCValue* WebBridge::MethodFunction(JSCContext* context, ProxyInstance& proxy,
                                    const std::string& name, CallKind kind) {
    if (auto it = proxy.methods.find(name); it != proxy.methods.end()) {
        return static_cast<JSCValue*>(g_object_ref(it->second));
    }
    auto binding = std::make_unique<MethodBinding>(MethodBinding{proxy.ref, name, kind});
    JSCValue* function =
        jsc_value_new_function_variadic(context, name.c_str(), G_CALLBACK(OnMethodCalled),
                                        binding.release(), DeleteBinding, JSC_TYPE_VALUE);
    proxy.methods.emplace(name, function);
    return static_cast<JSCValue*>(g_object_ref(function));
}

// Takes ownership of the instance. The proxies_ entry is erased only if it still points at this
// instance, because FromWire may already have replaced a dead proxy's entry with a new one for the
// same handle.
void WebBridge::ProxyFinalized(ProxyInstance* proxy) {
    std::unique_ptr<ProxyInstance> owned(proxy);
    if (auto it = proxies_.find(proxy->ref->handle);
        it != proxies_.end() && it->second.instance == proxy) {
        DeferUnref(it->second.weak);
        proxies_.erase(it);
    }
    // Runs inside JSC finalization, so the cached functions are only queued for unref, never
    // unreffed here.
    for (auto& [name, function] : proxy->methods) {
        DeferUnref(function);
    }
}

// Only one idle source is pending at a time, and deferredSource_ is 0 when none is pending.
// CallNative and Serve may flush the queue earlier.
void WebBridge::DeferUnref(void* object) {
    deferred_.push_back(object);
    if (deferredSource_ == 0) {
        deferredSource_ = g_idle_add(
            [](gpointer self) -> gboolean {
                static_cast<WebBridge*>(self)->deferredSource_ = 0;
                static_cast<WebBridge*>(self)->FlushDeferred();
                return G_SOURCE_REMOVE;
            },
            this);
    }
}

// Swaps the queue out first, so unrefs that queue more objects do not touch the vector being
// iterated.
void WebBridge::FlushDeferred() {
    std::vector<void*> objects;
    objects.swap(deferred_);
    for (void* object : objects) {
        g_object_unref(object);
    }
}

// Results are cached per type id, but a failed DescribeType is not, and it yields a null type
// whose proxy exposes no members. Duplicate names OR their flags together ("1 Item" and "2 Item"
// give 3), and on a case clash the first spelling keeps the lowercase key.
const TypeInfo* WebBridge::TypeOf(uint32_t typeId) {
    if (auto it = types_.find(typeId); it != types_.end()) {
        return it->second.get();
    }
    WireMessage call;
    call.target = CallTarget::DescribeType;
    call.handle = typeId;
    WireMessage reply = channel_->Call(std::move(call));
    if (reply.status != ReplyStatus::Ok) {
        return nullptr;
    }
    auto type = std::make_unique<TypeInfo>();
    for (WireMember& member : DecodeTypeInfo(reply.result.text)) {
        type->lower.emplace(Lower(member.name), member.name);
        type->flags[member.name] |= member.flags;
    }
    return types_.emplace(typeId, std::move(type)).first->second.get();
}

// Tests the cases in order: undefined, null, boolean, number, string, this bridge's proxies, and
// finally any other value, which becomes a page handle.
WireValue WebBridge::ToWire(JSCValue* value) {
    if (jsc_value_is_undefined(value)) {
        return {};
    }
    if (jsc_value_is_null(value)) {
        WireValue v;
        v.type = WireType::Null;
        return v;
    }
    if (jsc_value_is_boolean(value)) {
        return WireValue::FromBool(jsc_value_to_boolean(value) != FALSE);
    }
    if (jsc_value_is_number(value)) {
        const double number = jsc_value_to_double(value);
        // Integral numbers in the int32 range go as I4 and all others as R8. So 3.0 gives I4 3,
        // while 2147483648.0, 0.5 and -0.0 give R8, so negative zero keeps its sign.
        if (std::nearbyint(number) == number && number >= -2147483648.0 && number <= 2147483647.0 &&
            !(number == 0 && std::signbit(number))) {
            return WireValue::FromI4(static_cast<int32_t>(number));
        }
        return WireValue::FromR8(number);
    }
    if (jsc_value_is_string(value)) {
        g_autofree char* text = jsc_value_to_string(value);
        return WireValue::FromText(text != nullptr ? text : "");
    }
    // A proxy answers the hidden handle property (its class's has_property says so); any
    // other object has no such property.
    if (jsc_value_is_object(value) && jsc_value_object_has_property(value, kHandleProperty)) {
        g_autoptr(JSCValue) handle = jsc_value_object_get_property(value, kHandleProperty);
        const uint64_t h = static_cast<uint64_t>(jsc_value_to_double(handle));
        if (auto it = proxies_.find(h); it != proxies_.end()) {
            return WireValue::FromHandle(WireType::Native, h, it->second.instance->ref->typeId);
        }
    }
    // Any other object (functions above all) stays in the page; zv gets a handle to it.
    auto known = pageHandles_.find(value);
    uint64_t handle = 0;
    if (known != pageHandles_.end()) {
        handle = known->second;
    } else {
        // The bridge keeps its own reference to the value until OnRelease drops the last sent
        // count.
        handle = nextPageHandle_++;
        JSCValue* held = static_cast<JSCValue*>(g_object_ref(value));
        pageHandles_.emplace(held, handle);
        pageValues_.emplace(handle, PageEntry{held, 0});
    }
    // Every hand-out counts, so zv must release once for each time it received the handle.
    ++pageValues_[handle].sent;
    return WireValue::FromHandle(WireType::Page, handle);
}

// Every case returns a new reference that the caller must unref. Error values, including omitted
// arguments, become undefined. Page handle 0 means the global object, and an unknown page handle
// gives undefined.
JSCValue* WebBridge::FromWire(JSCContext* context, const WireValue& v) {
    switch (v.type) {
        case WireType::Empty:
        case WireType::Error:
            return jsc_value_new_undefined(context);
        case WireType::Null:
            return jsc_value_new_null(context);
        case WireType::Bool:
            return jsc_value_new_boolean(context, v.integer != 0);
        case WireType::I2:
        case WireType::I4:
        case WireType::Int64:
        case WireType::UI1:
        case WireType::UI4:
        case WireType::Int:
            return jsc_value_new_number(context, static_cast<double>(v.integer));
        case WireType::R4:
        case WireType::R8:
            return jsc_value_new_number(context, v.real);
        case WireType::Text:
            return jsc_value_new_string(context, v.text.c_str());
        case WireType::Page: {
            if (v.handle == 0) {
                return jsc_context_get_global_object(context);
            }
            auto it = pageValues_.find(v.handle);
            return it != pageValues_.end() ? static_cast<JSCValue*>(g_object_ref(it->second.value))
                                           : jsc_value_new_undefined(context);
        }
        case WireType::Native: {
            if (auto it = proxies_.find(v.handle); it != proxies_.end()) {
                // A live proxy is reused, so the page sees the same object for the same handle.
                // Its receipts grow, so a handle arriving twice gives one proxy with receipts 2.
                if (JSCValue* live = jsc_weak_value_get_value(it->second.weak)) {
                    ++it->second.instance->ref->receipts;
                    return live;
                }
            }
            // A new proxy starts with one receipt, for the delivery that created it.
            auto ref = std::make_shared<NativeRef>();
            ref->bridge = this;
            ref->handle = v.handle;
            ref->typeId = v.typeId;
            ref->receipts = 1;
            auto instance = std::make_unique<ProxyInstance>();
            instance->ref = std::move(ref);
            instance->type = TypeOf(v.typeId);
            ProxyInstance* raw = instance.get();
            // The JSC object owns the instance from here on, and ProxyDestroy frees it.
            JSCValue* object = jsc_value_new_object(context, instance.release(), proxyClass_);
            // A stale entry whose proxy is dead but not yet finalized keeps its own share.
            proxies_[v.handle] = LiveProxy{raw, jsc_weak_value_new(object)};
            return object;
        }
    }
    return jsc_value_new_undefined(context);
}

// Consumes result's reference. A pending exception takes priority over the result, and a null
// result with no exception gives an Ok reply with an Empty value.
WireMessage WebBridge::Reply(JSCContext* context, JSCValue* result) {
    WireMessage reply;
    if (JSCException* exception = jsc_context_get_exception(context)) {
        reply.status = ReplyStatus::Exception;
        reply.error = ExceptionText(exception);
        jsc_context_clear_exception(context);
    } else if (result != nullptr) {
        reply.result = ToWire(result);
    }
    if (result != nullptr) {
        g_object_unref(result);
    }
    return reply;
}

// Without a context, every call gets NotFound. The stale exception is cleared first, so Reply
// reports only what this call raised. Arguments are converted before dispatch and released after
// it.
WireMessage WebBridge::Serve(WireMessage& call) {
    WireMessage reply;
    JSCContext* context = context_;
    if (context == nullptr) {
        reply.status = ReplyStatus::NotFound;
        return reply;
    }
    FlushDeferred();
    jsc_context_clear_exception(context);
    std::vector<JSCValue*> args;
    args.reserve(call.args.size());
    for (const WireValue& a : call.args) {
        args.push_back(FromWire(context, a));
    }
    auto freeArgs = [&args] {
        for (JSCValue* a : args) {
            g_object_unref(a);
        }
    };
    switch (call.target) {
        case CallTarget::PageFunction:
        case CallTarget::PageExists: {
            g_autoptr(JSCValue) global = jsc_context_get_global_object(context);
            // Reading the property can run a getter that throws, so the exception is cleared
            // before existence is judged.
            g_autoptr(JSCValue) function = jsc_value_object_get_property(global, call.name.c_str());
            jsc_context_clear_exception(context);
            const bool exists = function != nullptr && jsc_value_is_function(function);
            // PageExists always answers Ok with a boolean and is never NotFound.
            if (call.target == CallTarget::PageExists) {
                reply.result = WireValue::FromBool(exists);
            } else if (!exists) {
                reply.status = ReplyStatus::NotFound;
            } else {
                reply =
                    Reply(context, jsc_value_function_callv(function, args.size(), args.data()));
            }
            break;
        }
        case CallTarget::PageScript:
        case CallTarget::PageEval:
            // Both targets evaluate the text in name as script and reply with the value of the
            // evaluation.
            reply = Reply(context, jsc_context_evaluate(context, call.name.c_str(), -1));
            break;
        case CallTarget::PageObject: {
            auto it = pageValues_.find(call.handle);
            JSCValue* target = it != pageValues_.end() ? it->second.value : nullptr;
            if (target == nullptr) {
                reply.status = ReplyStatus::NotFound;
            } else if (call.name.empty()) {
                if (jsc_value_is_function(target)) {
                    reply =
                        Reply(context, jsc_value_function_callv(target, args.size(), args.data()));
                } else {
                    reply.status = ReplyStatus::NotFound;
                }
            } else if (call.kind == CallKind::Get) {
                reply = Reply(context, jsc_value_object_get_property(target, call.name.c_str()));
            } else if (call.kind == CallKind::Put && !args.empty()) {
                jsc_value_object_set_property(target, call.name.c_str(), args[0]);
                reply = Reply(context, nullptr);
            } else {
                reply = Reply(context, jsc_value_object_invoke_methodv(target, call.name.c_str(),
                                                                       args.size(), args.data()));
            }
            break;
        }
        // Page-to-zv targets are answered with NotFound here.
        default:
            reply.status = ReplyStatus::NotFound;
            break;
    }
    freeArgs();
    return reply;
}

// Only page-side handles are counted here. The count floors at zero: with sent 3, a release of 2
// leaves 1, while a release of 5 frees the value and forgets both mappings.
void WebBridge::OnRelease(const WireMessage& release) {
    if (release.side != HandleSide::Page) {
        return;
    }
    auto it = pageValues_.find(release.handle);
    if (it == pageValues_.end()) {
        return;
    }
    it->second.sent = release.count >= it->second.sent ? 0 : it->second.sent - release.count;
    if (it->second.sent == 0) {
        pageHandles_.erase(it->second.value);
        g_object_unref(it->second.value);
        pageValues_.erase(it);
    }
}

}  // namespace zv::bridge
