/*
 * Serves D-Bus objects from a thread of its own. The constructor starts the thread, which creates
 * its own main context, connects to the given address, registers every Object with one interface
 * from the parsed introspection and requests the name. It reports the result through a promise,
 * and the constructor blocks on that promise. On success the thread runs its loop until the
 * destructor quits it. Dispatch runs on that thread for each call. loop_ and calls_ are shared
 * with other threads and always read or written under mutex_.
 */
#include "testing/bus_stand_in.h"

#include <future>

namespace zv::testing {

BusStandIn::BusStandIn(const std::string& address, const char* introspection, std::string name,
                       std::vector<Object> objects, Answer answer)
    : name_(std::move(name)), objects_(std::move(objects)), answer_(std::move(answer)) {
    // The thread uses ready, a local captured by reference, only up to set_value, and the
    // constructor waits for that before returning.
    std::promise<bool> ready;
    auto started = ready.get_future();
    thread_ = std::thread([this, address, introspection, &ready] {
        GMainContext* context = g_main_context_new();
        // Made the thread default so the connection's method calls are dispatched by this loop
        // rather than by the process's default context.
        g_main_context_push_thread_default(context);
        GMainLoop* loop = g_main_loop_new(context, FALSE);
        {
            std::lock_guard lock(mutex_);
            loop_ = loop;
        }
        // The connection and the node live until the loop has ended.
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
        bool ok = connection != nullptr && node != nullptr;
        // Handles method calls only; being static, the table outlives every registration.
        static const GDBusInterfaceVTable kVTable = {&BusStandIn::Dispatch, nullptr, nullptr, {}};
        for (const Object& object : objects_) {
            // Once ok is false, the && skips further registrations. interfaceIndex must lie within
            // the introspection's interfaces.
            ok = ok && g_dbus_connection_register_object(connection, object.path.c_str(),
                                                         node->interfaces[object.interfaceIndex],
                                                         &kVTable, this, nullptr, nullptr) != 0;
        }
        if (ok) {
            // Flag 4 is the D-Bus "do not queue" flag of RequestName; any reply counts as success,
            // whatever code it carries.
            GVariant* reply = g_dbus_connection_call_sync(
                connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", name_.c_str(), 4u), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            ok = reply != nullptr;
            if (reply != nullptr) {
                g_variant_unref(reply);
            }
        }
        // Set before the loop runs, so the constructor returns at once. On failure the loop is
        // never run and cleanup follows directly.
        ready.set_value(ok);
        if (ok) {
            g_main_loop_run(loop);
        }
        {
            // Cleared before the loop is unreferenced, so the destructor never quits a freed loop.
            std::lock_guard lock(mutex_);
            loop_ = nullptr;
        }
        g_main_loop_unref(loop);
        if (connection != nullptr) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        if (node != nullptr) {
            g_dbus_node_info_unref(node);
        }
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    });
    ok_ = started.get();
}

BusStandIn::~BusStandIn() {
    {
        std::lock_guard lock(mutex_);
        if (loop_ != nullptr) {
            g_main_loop_quit(loop_);
        }
    }
    // The thread closes the connection and frees the node and context before join returns.
    thread_.join();
}

std::vector<BusStandIn::Call> BusStandIn::Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
}

void BusStandIn::Dispatch(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface,
                          const gchar* method, GVariant* parameters,
                          GDBusMethodInvocation* invocation, gpointer self) {
    auto* standIn = static_cast<BusStandIn*>(self);
    gchar* printed = g_variant_print(parameters, FALSE);
    // Arguments are printed without type annotations, e.g. "('a', 1)".
    const Call call{path, interface, method, printed};
    g_free(printed);
    {
        std::lock_guard lock(standIn->mutex_);
        standIn->calls_.push_back(call);
    }
    // Called outside the lock, so an answer may call Calls without deadlocking on the
    // non-recursive mutex.
    standIn->answer_(call, parameters, invocation);
}

}  // namespace zv::testing
