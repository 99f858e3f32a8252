#pragma once

#include <gio/gio.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zv::testing {

/// A service of our own on a test's private bus: serves the objects of an introspection text
/// under a well-known name on a thread of its own, records every call as
/// "<path> <interface> <method><printed arguments>", and hands each call to the test's answer.
class BusStandIn {
public:
    /// One object: its path and the index of its interface in the introspection text.
    struct Object {
        std::string path;
        int interfaceIndex = 0;
    };
    /// One call as the stand-in received it.
    struct Call {
        std::string path;
        std::string interface;
        std::string method;
        std::string arguments;  ///< g_variant_print of the parameters
    };
    /// Answers a call (runs on the stand-in's thread, one call at a time).
    using Answer =
        std::function<void(const Call&, GVariant* parameters, GDBusMethodInvocation* invocation)>;

    BusStandIn(const std::string& address, const char* introspection, std::string name,
               std::vector<Object> objects, Answer answer);
    ~BusStandIn();
    BusStandIn(const BusStandIn&) = delete;
    BusStandIn& operator=(const BusStandIn&) = delete;

    /// True when the objects are served and the name is owned.
    bool ok() const { return ok_; }
    /// Every call so far, oldest first.
    std::vector<Call> Calls();

private:
    static void Dispatch(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface,
                         const gchar* method, GVariant* parameters,
                         GDBusMethodInvocation* invocation, gpointer self);

    std::string name_;
    std::vector<Object> objects_;
    Answer answer_;
    std::mutex mutex_;
    std::vector<Call> calls_;
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
    bool ok_ = false;
};

}  // namespace zv::testing
