/*
 * Builds and owns the WebKit context and view that show the page, and routes the view's load,
 * crash and drag-and-drop events to the bridge's named page functions. The constructor picks where
 * website data is stored, enables WebKit's sandbox only after probing that bubblewrap can really
 * create namespaces, and hands the bridge socket path to the web extension whenever a web process
 * starts. The drag handlers share dragKind_, dropX_, dropY_ and pendingLeave_. Motion records the
 * kind and the screen position and asks the page whether to accept. Drop requests the data, and
 * data-received passes the text and the last position to the page. A leave is deferred to an idle
 * callback so that it only reaches the page when no drop follows.
 */
#include "host/window/page_host.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "base/debug_output.h"
#include "host/window/window_rules.h"

namespace zv::host {
namespace {

using script::Variant;

// Drop targets the page takes: a file list, or text.
GtkTargetEntry kDropTargets[] = {
    {const_cast<char*>("text/uri-list"), 0, 1},
    {const_cast<char*>("text/plain;charset=utf-8"), 0, 2},
    {const_cast<char*>("UTF8_STRING"), 0, 2},
    {const_cast<char*>("text/plain"), 0, 2},
    {const_cast<char*>("STRING"), 0, 2},
};

// Copies the atom names the drag source offers, in the source's order; g_autofree frees each name
// once it is copied into the vector.
std::vector<std::string> TargetNames(GdkDragContext* context) {
    std::vector<std::string> names;
    for (GList* t = gdk_drag_context_list_targets(context); t != nullptr; t = t->next) {
        g_autofree char* name = gdk_atom_name(GDK_POINTER_TO_ATOM(t->data));
        names.emplace_back(name);
    }
    return names;
}

}  // namespace

// Any non-empty value other than "0" turns the sandbox off, e.g. ZV_NO_SANDBOX=1 or =yes; unset,
// empty or "0" leaves the decision to the probe below.
bool SandboxAvailable() {
    const char* off = std::getenv("ZV_NO_SANDBOX");
    if (off != nullptr && *off != '\0' && std::string(off) != "0") {
        return false;
    }
    // Without bwrap on PATH the sandbox is never tried.
    g_autofree char* bwrap = g_find_program_in_path("bwrap");
    if (bwrap == nullptr) {
        return false;
    }
    // WebKit needs bubblewrap to make its namespaces; some containers forbid that.
    const char* argv[] = {bwrap, "--ro-bind", "/", "/", "--unshare-all", "true", nullptr};
    int status = -1;
    // Runs a throwaway sandbox that binds the root read-only, unshares all namespaces and runs
    // true; a spawn failure or a non-zero exit status both count as no sandbox.
    if (!g_spawn_sync(
            nullptr, const_cast<char**>(argv), nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
            nullptr, nullptr, nullptr, nullptr, &status, nullptr)) {
        return false;
    }
    return g_spawn_check_wait_status(status, nullptr) != FALSE;
}

PageHost::PageHost(BridgeServer& bridge, const std::string& extensionFolder,
                   const std::string& dataFolder)
    : bridge_(bridge) {
    // An empty data folder falls back to WebKit's default storage locations.
    if (dataFolder.empty()) {
        context_ = webkit_web_context_new();
    } else {
        // The page's own storage (IndexedDB, local storage) and WebKit's caches live in the
        // program's data folder, so the page's history survives restarts and moves with it.
        const std::string data = dataFolder + "webdata";
        const std::string cache = dataFolder + "webcache";
        WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
            "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
        context_ = webkit_web_context_new_with_website_data_manager(manager);
        // The context keeps its own reference to the manager, so the reference from _new is
        // released here.
        g_object_unref(manager);
    }
    // The probe result is stored so sandboxed() can report it later.
    sandboxed_ = SandboxAvailable();
    if (sandboxed_) {
        // Inside the sandbox the web process sees only what is added here: the extension's
        // folder (read-only) and the bridge socket's private folder (read-write). A read-only
        // parent of the socket folder must not be added: the mounts could then hide it.
        webkit_web_context_set_sandbox_enabled(context_, TRUE);
        // The last argument TRUE makes the extension folder read-only, and FALSE on the next line
        // lets the web process create and use the socket.
        webkit_web_context_add_path_to_sandbox(context_, extensionFolder.c_str(), TRUE);
        webkit_web_context_add_path_to_sandbox(context_, bridge.socketFolder().c_str(), FALSE);
    }
    // Stored before the handler is connected because the handler reads it each time a web process
    // starts.
    extensionFolder_ = extensionFolder;
    // The signal comes before each web process launch, including the relaunch after a crash
    // reload, so every new process gets the extension folder and the socket path.
    g_signal_connect(context_, "initialize-web-extensions",
                     G_CALLBACK(+[](WebKitWebContext* context, gpointer self) {
                         auto* host = static_cast<PageHost*>(self);
                         webkit_web_context_set_web_extensions_directory(
                             context, host->extensionFolder_.c_str());
                         webkit_web_context_set_web_extensions_initialization_user_data(
                             context, g_variant_new_string(host->bridge_.socketPath().c_str()));
                     }),
                     this);

    // ref_sink turns the floating widget reference into one this object owns, so the view survives
    // removal from its container until the destructor releases it.
    view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new_with_context(context_)));
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    // The page is a local file that loads its own modules and styles beside it.
    webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // Any value, even an empty one, echoes the page's console messages to stdout.
    if (std::getenv("ZV_PAGE_CONSOLE") != nullptr) {
        webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    }

    // No context menu anywhere in the page.
    g_signal_connect(view_, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                    WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                     nullptr);
    g_signal_connect(view_, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                         auto* host = static_cast<PageHost*>(self);
                         // Only WEBKIT_LOAD_FINISHED is passed on, which also arrives after a
                         // failed load; an unset onLoadFinished is simply skipped.
                         if (event == WEBKIT_LOAD_FINISHED && host->onLoadFinished) {
                             host->onLoadFinished();
                         }
                     }),
                     this);
    // A dead web process takes the page with it: load it again.
    g_signal_connect(
        view_, "web-process-terminated",
        G_CALLBACK(+[](WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
            // A termination requested through the API is deliberate and is left alone; a crash or
            // other ending reloads the view's current URI.
            if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
                base::DebugOutput("the page's web process ended; reloading");
                webkit_web_view_reload(view);
            }
        }),
        nullptr);

    // The host's own drop handling replaces the view's.
    gtk_drag_dest_set(GTK_WIDGET(view_), static_cast<GtkDestDefaults>(0), kDropTargets,
                      G_N_ELEMENTS(kDropTargets), GDK_ACTION_COPY);
    // The drag destination above was set with no default flags, so GTK neither highlights, answers
    // motion nor fetches data; these four handlers do each of those steps themselves.
    g_signal_connect(view_, "drag-motion", G_CALLBACK(OnDragMotion), this);
    g_signal_connect(view_, "drag-leave", G_CALLBACK(OnDragLeave), this);
    g_signal_connect(view_, "drag-drop", G_CALLBACK(OnDragDrop), this);
    g_signal_connect(view_, "drag-data-received", G_CALLBACK(OnDragDataReceived), this);
}

PageHost::~PageHost() {
    // A leave still queued would run on a destroyed object, so it is removed first.
    if (pendingLeave_ != 0) {
        g_source_remove(pendingLeave_);
    }
    // Handlers registered with this object as user data are detached; the context-menu and
    // web-process-terminated handlers carry null data and need no object.
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(context_, this);
    g_object_unref(view_);
    g_object_unref(context_);
}

// The cookie manager belongs to the data manager chosen in the constructor, so the file applies to
// whichever storage location was picked there.
void PageHost::PersistCookies(const std::string& cookieFile) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(
        webkit_web_context_get_website_data_manager(context_));
    G_GNUC_END_IGNORE_DEPRECATIONS
    webkit_cookie_manager_set_persistent_storage(cookies, cookieFile.c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_TEXT);
}

void PageHost::Navigate(const std::string& pagePath) {
    // g_filename_to_uri only takes absolute paths, so a relative or unconvertible pagePath shows
    // about:blank instead.
    g_autofree char* uri = g_filename_to_uri(pagePath.c_str(), nullptr, nullptr);
    webkit_web_view_load_uri(view_, uri != nullptr ? uri : "about:blank");
}

// Reads the pointer's current modifier and button mask relative to the view's window; before the
// view is realised the mask stays 0.
uint32_t PageHost::PointerKeyState() const {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view_));
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(view_)));
    GdkModifierType mask = static_cast<GdkModifierType>(0);
    if (window != nullptr && seat != nullptr) {
        gdk_window_get_device_position(window, gdk_seat_get_pointer(seat), nullptr, nullptr, &mask);
    }
    return KeyStateOf(static_cast<unsigned>(mask));
}

gboolean PageHost::OnDragMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                guint time, gpointer self) {
    auto* host = static_cast<PageHost*>(self);
    // Motion after a queued leave means the pointer came back, so the leave is cancelled and the
    // page never sees it.
    if (host->pendingLeave_ != 0) {
        g_source_remove(host->pendingLeave_);
        host->pendingLeave_ = 0;
    }
    // The kind is worked out again on every motion; 0 means none of the offered targets is taken,
    // and the drag is refused without asking the page.
    host->dragKind_ = DropKindOfTargets(TargetNames(context));
    if (host->dragKind_ == 0) {
        gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
        return TRUE;
    }
    // The page gets screen coordinates, as a drop target is given them.
    int originX = 0;
    int originY = 0;
    if (GdkWindow* window = gtk_widget_get_window(widget)) {
        gdk_window_get_origin(window, &originX, &originY);
    }
    // Event coordinates are relative to the widget's window; adding that window's screen origin,
    // e.g. origin (100,50) plus (10,20), gives (110,70).
    host->dropX_ = originX + x;
    host->dropY_ = originY + y;
    const std::optional<Variant> answer = host->bridge_.CallFunction(
        "i_DropFile_Over", {Variant::ULong(host->PointerKeyState()), Variant::Long(host->dropX_),
                            Variant::Long(host->dropY_), Variant::Long(host->dragKind_)});
    // Only a non-zero 32-bit integer answer accepts; a missing function, a boolean true or a
    // string all refuse the copy.
    const bool accept = answer && answer->type() == script::VT_I4 && answer->IntegerValue() != 0;
    gdk_drag_status(context, accept ? GDK_ACTION_COPY : static_cast<GdkDragAction>(0), time);
    return TRUE;
}

void PageHost::OnDragLeave(GtkWidget* widget, GdkDragContext*, guint, gpointer self) {
    auto* host = static_cast<PageHost*>(self);
    // Stopping emission keeps WebKit's own leave handling from running.
    g_signal_stop_emission_by_name(widget, "drag-leave");
    // GTK also sends a leave right before a drop; only a leave that no drop follows reaches
    // the page.
    if (host->pendingLeave_ == 0 && host->dragKind_ != 0) {
        host->pendingLeave_ = g_idle_add(
            [](gpointer data) -> gboolean {
                auto* h = static_cast<PageHost*>(data);
                // The id is cleared first so that the destructor and the drop handlers never
                // remove a source that has already run.
                h->pendingLeave_ = 0;
                h->bridge_.CallFunction("i_DropFile_Leave");
                return G_SOURCE_REMOVE;
            },
            host);
    }
}

gboolean PageHost::OnDragDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                              gpointer self) {
    auto* host = static_cast<PageHost*>(self);
    if (host->pendingLeave_ != 0) {
        g_source_remove(host->pendingLeave_);
        host->pendingLeave_ = 0;
    }
    // The kind is computed again from the targets on offer at drop time instead of relying on the
    // last motion.
    const int kind = DropKindOfTargets(TargetNames(context));
    GdkAtom target = GDK_NONE;
    // A file list is asked for as text/uri-list directly; for text GTK returns the first entry of
    // the view's target list that the source also offers.
    if (kind == 1) {
        target = gdk_atom_intern_static_string("text/uri-list");
    } else if (kind == 2) {
        target = gtk_drag_dest_find_target(widget, context, nullptr);
    }
    // With no usable target the drag is finished as failed and the page is not called.
    if (target == GDK_NONE) {
        gtk_drag_finish(context, FALSE, FALSE, time);
        return TRUE;
    }
    host->dragKind_ = kind;
    // The data arrives later in OnDragDataReceived; the position passed to the page is the one
    // stored by the last motion.
    gtk_drag_get_data(widget, context, target, time);
    return TRUE;
}

void PageHost::OnDragDataReceived(GtkWidget* widget, GdkDragContext* context, gint, gint,
                                  GtkSelectionData* data, guint, guint time, gpointer self) {
    auto* host = static_cast<PageHost*>(self);
    // Stops WebKit's own handler from also acting on the dropped data.
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    std::string text;
    if (host->dragKind_ == 1) {
        // When the data holds no URI list the result is null and the loop yields an empty list.
        g_auto(GStrv) uris = gtk_selection_data_get_uris(data);
        std::vector<std::string> list;
        for (char** u = uris; u != nullptr && *u != nullptr; ++u) {
            list.emplace_back(*u);
        }
        text = JoinDroppedFiles(list);
    } else {
        // Data with no text becomes an empty string.
        g_autofree guchar* plain = gtk_selection_data_get_text(data);
        text = plain != nullptr ? reinterpret_cast<const char*>(plain) : "";
    }
    // The drag is reported as a successful copy (not a move) before the page runs, so the source
    // is not kept waiting on page script.
    gtk_drag_finish(context, TRUE, FALSE, time);
    host->bridge_.CallFunction(
        "i_DropFile_DoDrop",
        {Variant::String(text), Variant::ULong(host->PointerKeyState()),
         Variant::Long(host->dropX_), Variant::Long(host->dropY_), Variant::Long(host->dragKind_)});
    // Reset so that a later leave without a fresh motion queues nothing.
    host->dragKind_ = 0;
}

}  // namespace zv::host
