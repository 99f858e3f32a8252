#pragma once

// The web view that shows the page: its WebKit context (with the bridge extension and the
// sandbox), no context menu, the host's own drop handling, and recovery when the web process
// dies.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "host/window/bridge_server.h"

namespace zv::host {

/// Owns the WebKit context and view of the main window.
class PageHost {
public:
    /// Creates the context (extension folder = the program folder, the bridge socket as
    /// initialisation data, sandbox where the system allows it) and the view. With a data
    /// folder (ending in a separator) the page's website data and caches are kept in its
    /// "webdata" and "webcache" folders; without one WebKit's defaults apply.
    PageHost(BridgeServer& bridge, const std::string& extensionFolder,
             const std::string& dataFolder = "");
    ~PageHost();
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    /// The view widget.
    GtkWidget* view() const { return GTK_WIDGET(view_); }
    /// Loads a local page file.
    void Navigate(const std::string& pagePath);
    /// Keeps the page's cookies in a text file (the format the program's HTTP client reads).
    void PersistCookies(const std::string& cookieFile);
    /// True when the web process runs in WebKit's sandbox.
    bool sandboxed() const { return sandboxed_; }

    /// Told when a top-level load has finished (successfully or not).
    std::function<void()> onLoadFinished;

private:
    static gboolean OnDragMotion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer);
    static void OnDragLeave(GtkWidget*, GdkDragContext*, guint, gpointer);
    static gboolean OnDragDrop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer);
    static void OnDragDataReceived(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*,
                                   guint, guint, gpointer);
    uint32_t PointerKeyState() const;

    BridgeServer& bridge_;
    std::string extensionFolder_;
    WebKitWebContext* context_ = nullptr;
    WebKitWebView* view_ = nullptr;
    bool sandboxed_ = false;
    int dragKind_ = 0;
    unsigned pendingLeave_ = 0;
    int dropX_ = 0;
    int dropY_ = 0;
};

/// True when WebKit's sandbox can run here (bubblewrap present and allowed to make its
/// namespaces) and ZV_NO_SANDBOX is not set.
bool SandboxAvailable();

}  // namespace zv::host
