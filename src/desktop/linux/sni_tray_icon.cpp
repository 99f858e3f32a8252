// The tray icon as a StatusNotifierItem: the item's object on the session bus, registered with
// the StatusNotifierWatcher, and its menu served over the D-Bus menu protocol by libdbusmenu.
#include <gio/gio.h>
#include <libdbusmenu-glib/dbusmenu-glib.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "desktop/tray_icon.h"

namespace zv::desktop {
namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
// Key under which each menu entry stores its command number as GObject data, read back in
// OnItemActivated.
constexpr const char* kCommandKey = "zv-command";

// Introspection data for the item; only interfaces[0] is registered, with reads served by
// OnGetProperty and method calls by OnMethod.
constexpr const char* kItemXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// Lets unique_ptr release GObjects with g_object_unref; null pointers are skipped.
template <class T>
struct GObjectDeleter {
    void operator()(T* object) const {
        if (object != nullptr) {
            g_object_unref(object);
        }
    }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// Start must succeed after construction before the item is visible; the destructor undoes whatever
// parts of Start took effect.
class StatusNotifierIcon final : public platform::TrayIcon {
public:
    // bus_ adopts the caller's reference, so CreateStatusNotifierIcon must not unref it once the
    // icon exists.
    StatusNotifierIcon(GDBusConnection* bus, platform::TrayIconEvents events)
        : bus_(bus), events_(std::move(events)) {}

    ~StatusNotifierIcon() override {
        if (nameId_ != 0) {
            g_bus_unown_name(nameId_);
        }
        if (objectId_ != 0) {
            g_dbus_connection_unregister_object(bus_.get(), objectId_);
        }
        if (root_) {
            // Handlers on the root and, through ClearMenu, on its children are cut so no callback
            // reaches this object after destruction.
            g_signal_handlers_disconnect_by_data(root_.get(), this);
            ClearMenu();
        }
    }

    // Registers the object, the menu and the name, then tells the watcher; false on failure.
    bool Start() {
        // Process-wide, so two icons in one process get distinct names, e.g. pid 1234 gives
        // "...-1234-1" then "...-1234-2".
        static std::atomic<int> counter{0};
        GError* error = nullptr;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, &error);
        if (node == nullptr) {
            g_clear_error(&error);
            return false;
        }
        // No property setter is given, matching the read-only properties in kItemXml.
        static const GDBusInterfaceVTable vtable = {
            &StatusNotifierIcon::OnMethod, &StatusNotifierIcon::OnGetProperty, nullptr, {}};
        objectId_ = g_dbus_connection_register_object(bus_.get(), kItemPath, node->interfaces[0],
                                                      &vtable, this, nullptr, &error);
        g_dbus_node_info_unref(node);
        if (objectId_ == 0) {
            g_clear_error(&error);
            return false;
        }
        // Served at kMenuPath, the same path the Menu property reports.
        server_.reset(dbusmenu_server_new(kMenuPath));
        root_.reset(dbusmenu_menuitem_new());
        g_signal_connect(root_.get(), DBUSMENU_MENUITEM_SIGNAL_ABOUT_TO_SHOW,
                         G_CALLBACK(&StatusNotifierIcon::OnAboutToShow), this);
        dbusmenu_server_set_root(server_.get(), root_.get());
        // Hosts that show the menu before AboutToShow see these entries; without prepareMenu the
        // root stays empty.
        if (events_.prepareMenu) {
            FillMenu(StaticMenu());
        }

        name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" +
                std::to_string(++counter);
        // Ownership is requested without callbacks, so its outcome is not checked here.
        nameId_ =
            g_bus_own_name_on_connection(bus_.get(), name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                         nullptr, nullptr, nullptr, nullptr);
        // The watcher is told the bus name; a failed or slow (over 2 s) call makes Start fail.
        GVariant* reply = g_dbus_connection_call_sync(
            bus_.get(), kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
            g_variant_new("(s)", name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
            &error);
        if (reply == nullptr) {
            g_clear_error(&error);
            return false;
        }
        g_variant_unref(reply);
        return true;
    }

    // An unchanged tip emits nothing; NewToolTip makes hosts read ToolTip again.
    void SetTip(std::string_view tip) override {
        if (tip == tip_) {
            return;
        }
        tip_ = std::string(tip);
        Emit("NewToolTip", nullptr);
    }

    // Emits NewIcon only when the frame maps to a different icon name.
    void SetFrame(int frame) override {
        const std::string name = TrayFrameName(frame);
        if (name == iconName_) {
            return;
        }
        iconName_ = name;
        Emit("NewIcon", nullptr);
    }

private:
    GObjectPtr<GDBusConnection> bus_;
    platform::TrayIconEvents events_;
    GObjectPtr<DbusmenuServer> server_;
    GObjectPtr<DbusmenuMenuitem> root_;
    std::string name_;
    std::string tip_;
    // Frame 0 maps to the base icon name.
    std::string iconName_ = TrayFrameName(0);
    guint objectId_ = 0;
    guint nameId_ = 0;
    // While the page is asked, the main loop runs nested and may dispatch the next request of
    // the host; that one must not ask the page again in the middle of the first.
    bool askingPage_ = false;

    // The menu as it stands before the page is asked (what a host shows before AboutToShow).
    static std::vector<platform::TrayMenuItem> StaticMenu() {
        // Each entry is command, label, separator; the separator's 0 command is never stored.
        return {{32774, "设置面板", false},
                {32768, "显示窗口", false},
                {32775, "退出公司网", false},
                {0, "", true},
                {32769, "退出voZida", false}};
    }

    // Skipped while the page is already being asked, leaving the previous tip in place.
    void RefreshTip() {
        if (events_.refreshTip && !askingPage_) {
            askingPage_ = true;
            std::string tip = events_.refreshTip();
            askingPage_ = false;
            SetTip(tip);
        }
    }

    // A null destination broadcasts the signal to every listener on the bus.
    void Emit(const char* signal, GVariant* parameters) {
        g_dbus_connection_emit_signal(bus_.get(), nullptr, kItemPath, kItemInterface, signal,
                                      parameters, nullptr);
    }

    // Takes every child out of the root, cuts this object's handlers on them and drops the
    // references take_children handed over.
    void ClearMenu() {
        GList* children = dbusmenu_menuitem_take_children(root_.get());
        for (GList* l = children; l != nullptr; l = l->next) {
            g_signal_handlers_disconnect_by_data(l->data, this);
        }
        g_list_free_full(children, g_object_unref);
    }

    // Rebuilds from scratch each time, so entries never pile up across calls.
    void FillMenu(const std::vector<platform::TrayMenuItem>& items) {
        ClearMenu();
        for (const platform::TrayMenuItem& item : items) {
            DbusmenuMenuitem* entry = dbusmenu_menuitem_new();
            if (item.separator) {
                dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_TYPE,
                                               DBUSMENU_CLIENT_TYPES_SEPARATOR);
            } else {
                dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_LABEL,
                                               item.text.c_str());
                // The command is stored as a pointer-sized integer; an entry without it would read
                // back 0.
                g_object_set_data(G_OBJECT(entry), kCommandKey, GINT_TO_POINTER(item.command));
                g_signal_connect(entry, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                                 G_CALLBACK(&StatusNotifierIcon::OnItemActivated), this);
            }
            dbusmenu_menuitem_child_append(root_.get(), entry);
            g_object_unref(entry);  // the root holds it
        }
    }

    // A nested request arriving while the page is asked keeps the current menu instead of asking
    // again.
    static gboolean OnAboutToShow(DbusmenuMenuitem*, gpointer self) {
        auto* icon = static_cast<StatusNotifierIcon*>(self);
        if (icon->events_.prepareMenu && !icon->askingPage_) {
            icon->askingPage_ = true;
            std::vector<platform::TrayMenuItem> menu = icon->events_.prepareMenu();
            icon->askingPage_ = false;
            icon->FillMenu(menu);
        }
        return TRUE;
    }

    // Only labelled entries have this handler; separators carry no command.
    static void OnItemActivated(DbusmenuMenuitem* item, guint, gpointer self) {
        auto* icon = static_cast<StatusNotifierIcon*>(self);
        const int command = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), kCommandKey));
        if (icon->events_.chosen) {
            icon->events_.chosen(command);
        }
    }

    static void OnMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                         const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                         gpointer self) {
        auto* icon = static_cast<StatusNotifierIcon*>(self);
        // Every method gets an empty reply at once, before any handler runs; only Activate acts,
        // while SecondaryActivate, ContextMenu and Scroll do nothing.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        if (g_strcmp0(method, "Activate") == 0 && icon->events_.activate) {
            icon->events_.activate();
        }
    }

    // Unknown properties yield null; every value is built fresh per read.
    static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* property, GError**, gpointer self) {
        auto* icon = static_cast<StatusNotifierIcon*>(self);
        const std::string name = property;
        if (name == "Category")
            return g_variant_new_string("ApplicationStatus");
        if (name == "Id" || name == "Title")
            return g_variant_new_string("zv");
        if (name == "Status")
            return g_variant_new_string("Active");
        if (name == "WindowId")
            return g_variant_new_int32(0);
        if (name == "IconName")
            return g_variant_new_string(icon->iconName_.c_str());
        if (name == "IconThemePath")
            return g_variant_new_string(ArtworkDirectory().c_str());
        if (name == "ItemIsMenu")
            return g_variant_new_boolean(FALSE);
        if (name == "Menu")
            return g_variant_new_object_path(kMenuPath);
        if (name == "ToolTip") {
            // A host reads the tip when it is about to show it (there is no hover event over
            // D-Bus): the page has its say first.
            icon->RefreshTip();
            // No icon name or pixmaps; the tip goes in the title field and the description stays
            // empty.
            return g_variant_new("(s@a(iiay)ss)", "",
                                 g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                                 icon->tip_.c_str(), "");
        }
        return nullptr;
    }
};

// True when a StatusNotifierWatcher owns its name on the bus.
bool WatcherRuns(GDBusConnection* bus) {
    // Asks the bus daemon with a 1 s timeout; a failed call counts as no watcher.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    if (reply == nullptr) {
        return false;
    }
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned != FALSE;
}

}  // namespace

// Null when there is no session bus, no watcher, or Start fails, letting the caller fall back to
// another tray.
std::unique_ptr<platform::TrayIcon> CreateStatusNotifierIcon(platform::TrayIconEvents& events) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) {
        return nullptr;
    }
    if (!WatcherRuns(bus)) {
        // The bus is released here only because no icon took it; after construction the icon owns
        // that reference.
        g_object_unref(bus);
        return nullptr;
    }
    auto icon = std::make_unique<StatusNotifierIcon>(bus, events);
    if (!icon->Start()) {
        return nullptr;
    }
    return icon;
}

}  // namespace zv::desktop
