// Global shortcuts through the desktop portal, against a portal stand-in on a private bus: the
// triggers asked for, the bound set after each change, a refused trigger, and a press.
#include "desktop/portal_shortcuts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace zv::desktop {
namespace {

// Introspection data for the part of the shortcuts portal the fake serves: two methods that each
// reply with a request object path, and a read-only version property. Serve registers
// node->interfaces[0], so this interface must stay the first one in the node.
constexpr const char* kXml = R"xml(<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession"><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="BindShortcuts"><arg type="o" direction="in"/><arg type="a(sa{sv})" direction="in"/>
      <arg type="s" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)xml";
// The one session the fake knows. CreateSession hands it out, and Press stamps it on every
// Activated signal.
constexpr const char* kSession = "/org/freedesktop/portal/desktop/session/1/zv";

// The expected names put CTRL before ALT whatever the bit order, and lowercase letters. A key with
// no name gives an empty trigger, which Register must turn down.
TEST(PortalTriggerTest, NamesModifiersAndKeys) {
    using namespace platform;
    EXPECT_EQ(PortalTrigger(kModControl, 'Q'), "CTRL+q");
    EXPECT_EQ(PortalTrigger(kModWin, 'S'), "LOGO+s");
    EXPECT_EQ(PortalTrigger(kModAlt | kModControl, 'B'), "CTRL+ALT+b");
    EXPECT_EQ(PortalTrigger(kModShift, 0x70), "SHIFT+F1");
    EXPECT_EQ(PortalTrigger(kModControl, '7'), "CTRL+7");
    EXPECT_EQ(PortalTrigger(kModControl, '@'), "");  // names no key
}

// The portal: binds every shortcut whose trigger nobody holds. It answers on a thread of its
// own, as a separate process would, while the client waits on the test's thread.
class FakePortal {
public:
    // The lambda holds ready by reference. That only works because the constructor blocks on its
    // future until Serve has registered the object and taken the portal name. Only then can a
    // client built next find the portal.
    explicit FakePortal(GDBusConnection* bus) : bus_(bus) {
        std::promise<void> ready;
        thread_ = std::thread([this, &ready] {
            // Pushing context_ as thread default makes GDBus dispatch this object's method calls
            // to this thread, not to the test thread.
            g_main_context_push_thread_default(context_);
            Serve();
            ready.set_value();
            // A non-blocking iteration plus a short sleep lets the loop see stop_ within about a
            // millisecond. A blocking wait could keep the destructor's join from ever returning.
            while (!stop_) {
                g_main_context_iteration(context_, FALSE);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            g_dbus_connection_unregister_object(bus_, object_);
            g_main_context_pop_thread_default(context_);
        });
        ready.get_future().wait();
    }
    // The context is released only after the thread that iterates it has finished.
    ~FakePortal() {
        stop_ = true;
        thread_.join();
        g_main_context_unref(context_);
    }
    FakePortal(const FakePortal&) = delete;
    FakePortal& operator=(const FakePortal&) = delete;

    // OnMethod writes on the portal thread, so readers get a copy taken under the lock.
    std::vector<std::string> Asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    // A held trigger makes every later BindShortcuts leave out the shortcuts that ask for it.
    void Hold(const std::string& trigger) {
        std::lock_guard lock(mutex_);
        held_.insert(trigger);
    }
    int Sessions() {
        std::lock_guard lock(mutex_);
        return sessions_;
    }

private:
    void Serve() {
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, nullptr);
        // OnMethod answers both methods and OnProperty answers every property read; no setter is
        // given.
        static const GDBusInterfaceVTable vtable = {
            &FakePortal::OnMethod, &FakePortal::OnProperty, nullptr, {}};
        object_ =
            g_dbus_connection_register_object(bus_, "/org/freedesktop/portal/desktop",
                                              node->interfaces[0], &vtable, this, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        // The well-known name is claimed synchronously, before ready is set, so a client started
        // right after the constructor sees the portal.
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), nullptr,
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        g_variant_unref(reply);
    }

public:
    // Broadcasts Activated with the shortcut id, a zero timestamp and empty options. The client's
    // handler runs only when the test thread iterates its own context.
    void Press(const std::string& id) {
        g_dbus_connection_emit_signal(
            bus_, nullptr, "/org/freedesktop/portal/desktop",
            "org.freedesktop.portal.GlobalShortcuts", "Activated",
            g_variant_new("(ost@a{sv})", kSession, id.c_str(), guint64{0},
                          g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
            nullptr);
    }

private:
    GDBusConnection* bus_;
    GMainContext* context_ = g_main_context_new();
    std::thread thread_;
    std::atomic<bool> stop_{false};
    guint object_ = 0;
    std::mutex mutex_;
    std::set<std::string> held_;
    std::vector<std::string> asked_;  ///< "id=trigger" of the last BindShortcuts
    int sessions_ = 0;

    // Builds the request path from the caller's unique name without its leading character, with
    // dots turned into underscores, plus its handle_token. For example, sender ":1.42" with token
    // "zv3" gives ".../request/1_42/zv3". With no token the fake uses "t".
    static std::string RequestPath(const gchar* sender, GVariant* options) {
        const gchar* token = "t";
        g_variant_lookup(options, "handle_token", "&s", &token);
        std::string name = sender + 1;
        for (char& c : name) {
            if (c == '.') {
                c = '_';
            }
        }
        return "/org/freedesktop/portal/desktop/request/" + name + "/" + token;
    }

    // Sent only to the caller, with response code 0 and the results dictionary.
    void Respond(const gchar* sender, const std::string& path, GVariant* results) {
        g_dbus_connection_emit_signal(bus_, sender, path.c_str(), "org.freedesktop.portal.Request",
                                      "Response", g_variant_new("(u@a{sv})", 0u, results), nullptr);
    }

    // Any method other than CreateSession is handled as BindShortcuts, since the XML declares no
    // others. The reply carrying the request path goes out before the Response signal on that
    // path.
    static void OnMethod(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                         const gchar* method, GVariant* parameters,
                         GDBusMethodInvocation* invocation, gpointer data) {
        auto* portal = static_cast<FakePortal*>(data);
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        std::string path;
        if (g_strcmp0(method, "CreateSession") == 0) {
            GVariant* options = g_variant_get_child_value(parameters, 0);
            path = RequestPath(sender, options);
            g_variant_unref(options);
            // The lock lasts to the end of this branch, so Sessions never sees a half-done count.
            std::lock_guard lock(portal->mutex_);
            ++portal->sessions_;
            g_variant_builder_add(&results, "{sv}", "session_handle",
                                  g_variant_new_string(kSession));
        } else {
            // For BindShortcuts, child 3 is the options dictionary with the token, and child 1 is
            // the array of (id, properties) pairs.
            GVariant* options = g_variant_get_child_value(parameters, 3);
            path = RequestPath(sender, options);
            g_variant_unref(options);
            GVariant* shortcuts = g_variant_get_child_value(parameters, 1);
            GVariantBuilder bound;
            g_variant_builder_init(&bound, G_VARIANT_TYPE("a(sa{sv})"));
            // The lock covers the whole loop, and asked_ is cleared first, so Asked always shows
            // one complete call.
            std::lock_guard lock(portal->mutex_);
            portal->asked_.clear();
            GVariantIter iter;
            g_variant_iter_init(&iter, shortcuts);
            const gchar* id = nullptr;
            GVariant* info = nullptr;
            // A shortcut with no preferred_trigger is recorded as "id=" and is bound unless the
            // empty trigger is held. The borrowed id stays valid while shortcuts is alive; info is
            // a new reference, released below.
            while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &info)) {
                const gchar* trigger = "";
                g_variant_lookup(info, "preferred_trigger", "&s", &trigger);
                portal->asked_.push_back(std::string(id) + "=" + trigger);
                // After Hold("CTRL+ALT+b"), "40965=CTRL+ALT+b" still goes into asked_, but 40965
                // is missing from the bound set the client receives.
                if (!portal->held_.count(trigger)) {
                    g_variant_builder_add(&bound, "(s@a{sv})", id, info);
                }
                g_variant_unref(info);
            }
            g_variant_unref(shortcuts);
            g_variant_builder_add(&results, "{sv}", "shortcuts", g_variant_builder_end(&bound));
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
        portal->Respond(sender, path, g_variant_builder_end(&results));
    }

    static GVariant* OnProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar*, GError**, gpointer) {
        return g_variant_new_uint32(1);
    }
};

class PortalShortcutsTest : public ::testing::Test {
protected:
    // Starts a private session bus on a socket in the temp folder and waits up to 500 × 10 ms = 5
    // s for the socket to appear. The portal and the client get separate connections, so each is a
    // distinct peer with its own unique name.
    void SetUp() override {
        const std::string path = dir_.path() + "/bus";
        daemon_ = std::make_unique<testing::ChildProcess>(std::vector<std::string>{
            "/usr/bin/dbus-daemon", "--session", "--nofork", "--address=unix:path=" + path});
        for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        portalBus_ = Connect(path);
        clientBus_ = Connect(path);
        ASSERT_NE(portalBus_, nullptr);
        ASSERT_NE(clientBus_, nullptr);
    }
    void TearDown() override {
        for (GDBusConnection* bus : {portalBus_, clientBus_}) {
            if (bus != nullptr) {
                g_dbus_connection_close_sync(bus, nullptr, nullptr);
                g_object_unref(bus);
            }
        }
    }
    // Authenticates as a client and registers with the bus. A failed connect gives null, which
    // SetUp asserts against.
    static GDBusConnection* Connect(const std::string& path) {
        return g_dbus_connection_new_for_address_sync(
            ("unix:path=" + path).c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
    }

    testing::TempDir dir_;
    std::unique_ptr<testing::ChildProcess> daemon_;
    GDBusConnection* portalBus_ = nullptr;
    GDBusConnection* clientBus_ = nullptr;
};

// Nobody owns the portal name on this private bus, so nothing is offered.
TEST_F(PortalShortcutsTest, WithoutPortalNothingIsOffered) {
    PortalHotkeys hotkeys(clientBus_);
    EXPECT_FALSE(hotkeys.Offered());
}

TEST_F(PortalShortcutsTest, BindsPressesAndReleases) {
    FakePortal portal(portalBus_);
    PortalHotkeys hotkeys(clientBus_);
    ASSERT_TRUE(hotkeys.Offered());
    std::vector<int> pressed;
    hotkeys.SetHandler([&](int id) { pressed.push_back(id); });

    EXPECT_TRUE(hotkeys.Register(40962, platform::kModControl, 'Q'));
    EXPECT_TRUE(hotkeys.Register(40963, platform::kModWin, 'S'));
    // Both registrations share one session, and each bind sends the full set, so Asked lists both.
    EXPECT_EQ(portal.Sessions(), 1);
    EXPECT_EQ(portal.Asked(), (std::vector<std::string>{"40962=CTRL+q", "40963=LOGO+s"}));

    // A trigger another program holds is not bound: the registration fails, the rest stays.
    portal.Hold("CTRL+ALT+b");
    EXPECT_FALSE(hotkeys.Register(40965, platform::kModAlt | platform::kModControl, 'B'));
    // This trigger has no name, so the registration fails.
    EXPECT_FALSE(hotkeys.Register(40964, platform::kModControl, '@'));  // no such key

    portal.Press("40962");
    // Pumps the test thread's default context, where the client's signal handler runs, for up to
    // 500 × 2 ms = 1 s.
    for (int i = 0; i < 500 && pressed.empty(); ++i) {
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(pressed, std::vector<int>{40962});

    // Unregistering rebinds what is left. The refused 40965 is not among it, and a second
    // Unregister of the same id fails.
    EXPECT_TRUE(hotkeys.Unregister(40962));
    EXPECT_EQ(portal.Asked(), (std::vector<std::string>{"40963=LOGO+s"}));
    EXPECT_FALSE(hotkeys.Unregister(40962));
}

}  // namespace
}  // namespace zv::desktop
