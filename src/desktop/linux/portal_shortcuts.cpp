/*
 * Registers global hotkeys through the desktop's GlobalShortcuts portal over the session bus.
 * PortalTrigger turns a modifier mask and virtual key into the portal's trigger text.
 * PortalHotkeys keeps an id-to-trigger map and, on each Register or Unregister, rebinds the whole
 * map in one BindShortcuts call. The session is created lazily on the first bind, which also
 * subscribes to Activated; activations for that session reach handler_ as the numeric id. Request
 * predicts each request object's path, subscribes to it, calls, then pumps the default main
 * context until the answer arrives or ten seconds pass.
 */
#include "desktop/portal_shortcuts.h"

#include <X11/Xlib.h>

#include "desktop/hotkey_keys.h"

namespace zv::desktop {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kShortcuts = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
// How long a request may wait for the portal's answer (the desktop may ask its user first).
constexpr gint64 kAnswerWaitUs = 10 * G_USEC_PER_SEC;

// Filled by OnResponse from a Request object's Response signal; response starts at 2 so an
// unanswered request never reads as success.
struct Answer {
    bool done = false;
    guint32 response = 2;
    GVariant* results = nullptr;
};

void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer data) {
    auto* answer = static_cast<Answer*>(data);
    // Only the first Response is kept, so results already taken are not overwritten.
    if (answer->done) {
        return;
    }
    // The "@a{sv}" form hands back a new reference to the results, which Request either releases
    // or returns to its caller.
    g_variant_get(parameters, "(u@a{sv})", &answer->response, &answer->results);
    answer->done = true;
}

}  // namespace

// Modifiers are always written in the order CTRL, ALT, SHIFT, LOGO; e.g. control plus shift on a
// key whose keysym name is "a" gives "CTRL+SHIFT+a". Empty when the key has no keysym (0) or the
// keysym has no name, which Register treats as unusable.
std::string PortalTrigger(unsigned windowsModifiers, unsigned virtualKey) {
    const uint32_t keysym = KeysymOfVirtualKey(virtualKey);
    const char* name = keysym != 0 ? XKeysymToString(keysym) : nullptr;
    if (name == nullptr) {
        return {};
    }
    std::string trigger;
    if (windowsModifiers & platform::kModControl)
        trigger += "CTRL+";
    if (windowsModifiers & platform::kModAlt)
        trigger += "ALT+";
    if (windowsModifiers & platform::kModShift)
        trigger += "SHIFT+";
    if (windowsModifiers & platform::kModWin)
        trigger += "LOGO+";
    return trigger + name;
}

// Takes its own reference to the connection, released last in the destructor.
PortalHotkeys::PortalHotkeys(GDBusConnection* bus) : bus_(G_DBUS_CONNECTION(g_object_ref(bus))) {}

PortalHotkeys::~PortalHotkeys() {
    // activated_ stays 0 until EnsureSession subscribes, so only a real subscription is dropped.
    if (activated_ != 0) {
        g_dbus_connection_signal_unsubscribe(bus_, activated_);
    }
    if (!session_.empty()) {
        // Sent without a reply callback, so the destructor does not wait for the portal.
        g_dbus_connection_call(bus_, kPortal, session_.c_str(), "org.freedesktop.portal.Session",
                               "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                               nullptr, nullptr);
    }
    g_object_unref(bus_);
}

bool PortalHotkeys::Offered() {
    // Probes by reading the interface's version property with a 2 s timeout; any reply counts as
    // offered, and the value itself is not inspected.
    GVariant* reply =
        g_dbus_connection_call_sync(bus_, kPortal, kPortalPath, "org.freedesktop.DBus.Properties",
                                    "Get", g_variant_new("(ss)", kShortcuts, "version"), nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (reply == nullptr) {
        return false;
    }
    g_variant_unref(reply);
    return true;
}

// Calls a portal method that answers through a Request object, and waits for the answer's
// results (null when refused, cancelled or not answered in time).
GVariant* PortalHotkeys::Request(const char* method, GVariant* parameters,
                                 const std::string& token) {
    // The request's path is known before the call, so the answer cannot slip by unseen.
    std::string sender = g_dbus_connection_get_unique_name(bus_) + 1;  // without ':'
    // The portal derives the request path from the caller's unique name without ':' and with '.'
    // as '_'; e.g. ":1.42" becomes "1_42", and token "zv3" gives ".../request/1_42/zv3".
    for (char& c : sender) {
        if (c == '.') {
            c = '_';
        }
    }
    const std::string path = std::string(kPortalPath) + "/request/" + sender + "/" + token;
    Answer answer;
    // The callback writes into the stack-local answer, so this subscription must be dropped before
    // the method returns.
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus_, kPortal, kRequest, "Response", path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        &OnResponse, &answer, nullptr);
    // A successful call replies with the request's object path; 5 s bounds only this call, not the
    // wait for the answer.
    GVariant* reply = g_dbus_connection_call_sync(bus_, kPortal, kPortalPath, kShortcuts, method,
                                                  parameters, G_VARIANT_TYPE("(o)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    // Without a reply no answer will come, so the wait is skipped and answer keeps its unanswered
    // state.
    if (reply != nullptr) {
        g_variant_unref(reply);
        const gint64 deadline = g_get_monotonic_time() + kAnswerWaitUs;
        while (!answer.done && g_get_monotonic_time() < deadline) {
            // A non-blocking iteration of the default context dispatches the Response callback;
            // the 1 ms sleep keeps the loop from spinning at full speed.
            g_main_context_iteration(nullptr, FALSE);
            g_usleep(1000);
        }
    }
    g_dbus_connection_signal_unsubscribe(bus_, subscription);
    // A nonzero response (the portal uses 1 for cancelled, 2 for other failures) discards the
    // results; an answer that never came leaves results null, so null comes back as well.
    if (answer.response != 0 && answer.results != nullptr) {
        g_variant_unref(answer.results);
        return nullptr;
    }
    // On success the caller owns this reference and must unref it.
    return answer.results;
}

bool PortalHotkeys::EnsureSession() {
    if (!session_.empty()) {
        return true;
    }
    // tokens_ only grows, so each handle_token is new, e.g. "zv1" for the first request.
    const std::string token = "zv" + std::to_string(++tokens_);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string("zv"));
    GVariant* results = Request("CreateSession", g_variant_new("(a{sv})", &options), token);
    if (results == nullptr) {
        return false;
    }
    const gchar* handle = nullptr;
    // session_handle is accepted whether the portal types it as a string or an object path.
    if (g_variant_lookup(results, "session_handle", "&s", &handle) ||
        g_variant_lookup(results, "session_handle", "&o", &handle)) {
        session_ = handle;
    }
    g_variant_unref(results);
    // Activated is subscribed once, and only after a session exists; OnActivated still filters by
    // session.
    if (!session_.empty() && activated_ == 0) {
        activated_ = g_dbus_connection_signal_subscribe(
            bus_, kPortal, kShortcuts, "Activated", kPortalPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            &PortalHotkeys::OnActivated, this, nullptr);
    }
    return !session_.empty();
}

// Binds the whole set; `bound` gets the identifiers the portal reports as bound.
bool PortalHotkeys::BindAll(std::map<int, std::string>& bound) {
    if (!EnsureSession()) {
        return false;
    }
    GVariantBuilder shortcuts;
    g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
    // Every stored trigger is sent again, since BindShortcuts takes the whole set each time.
    for (const auto& [id, trigger] : triggers_) {
        GVariantBuilder info;
        g_variant_builder_init(&info, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&info, "{sv}", "description", g_variant_new_string("zv"));
        g_variant_builder_add(&info, "{sv}", "preferred_trigger",
                              g_variant_new_string(trigger.c_str()));
        // Ids travel as decimal text and are parsed back in the loop below and in OnActivated.
        g_variant_builder_add(&shortcuts, "(s@a{sv})", std::to_string(id).c_str(),
                              g_variant_builder_end(&info));
    }
    const std::string token = "zv" + std::to_string(++tokens_);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    GVariant* results = Request(
        "BindShortcuts",
        g_variant_new("(oa(sa{sv})sa{sv})", session_.c_str(), &shortcuts, "", &options), token);
    if (results == nullptr) {
        return false;
    }
    // A reply without a shortcuts list still counts as success, with bound left unchanged.
    GVariant* list = g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})"));
    if (list != nullptr) {
        GVariantIter iter;
        g_variant_iter_init(&iter, list);
        const gchar* id = nullptr;
        GVariant* info = nullptr;
        while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &info)) {
            // Text that is not a number parses to 0.
            const int number = static_cast<int>(g_ascii_strtoll(id, nullptr, 10));
            // bound records the trigger that was asked for, not one the portal may report; ids the
            // map does not hold get an empty string.
            bound[number] = triggers_.count(number) ? triggers_[number] : "";
            g_variant_unref(info);
        }
        g_variant_unref(list);
    }
    g_variant_unref(results);
    return true;
}

bool PortalHotkeys::Register(int id, unsigned modifiers, unsigned virtualKey) {
    const std::string trigger = PortalTrigger(modifiers, virtualKey);
    if (trigger.empty()) {
        return false;
    }
    // Stored before binding because BindAll sends the whole map; erased again on failure so the
    // map holds only triggers the portal bound.
    triggers_[id] = trigger;
    std::map<int, std::string> bound;
    if (!BindAll(bound) || bound.count(id) == 0) {
        triggers_.erase(id);
        return false;
    }
    return true;
}

bool PortalHotkeys::Unregister(int id) {
    if (triggers_.erase(id) == 0) {
        return false;
    }
    std::map<int, std::string> bound;
    // Rebinds the remaining set; the bind's outcome does not change the result once the id was
    // erased.
    BindAll(bound);
    return true;
}

void PortalHotkeys::OnActivated(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar*, GVariant* parameters, gpointer self) {
    auto* hotkeys = static_cast<PortalHotkeys*>(self);
    const gchar* session = nullptr;
    const gchar* id = nullptr;
    g_variant_get_child(parameters, 0, "&o", &session);
    g_variant_get_child(parameters, 1, "&s", &id);
    // Activations for other sessions are ignored, as are all when no handler is set.
    if (hotkeys->session_ == session && hotkeys->handler_) {
        hotkeys->handler_(static_cast<int>(g_ascii_strtoll(id, nullptr, 10)));
    }
}

}  // namespace zv::desktop
