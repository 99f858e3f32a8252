/*
 * Loads a URL in a hidden off-screen WebKit view and reads the finished page back as MHTML bytes,
 * offered through one process-wide saver service. SaveOnMainThread runs a nested main loop up to
 * two times. The first run lasts until the load finishes or times out, and the second lasts until
 * the asynchronous save completes. A SaveJob on its stack carries the outcome flags and the
 * collected bytes between the signal callbacks and that loop. Callers on other threads are routed
 * to the main thread through the apartment and wait for the result.
 */
#include "host/window/page_saver.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "base/debug_output.h"
#include "script/apartment.h"

namespace zv::host {
namespace {

// A page that never finishes loading is given up after this long.
constexpr guint kLoadTimeoutSeconds = 60;

// Shared between the callbacks and SaveOnMainThread: the loop they quit, the outcome flags, and
// mhtml, which gathers the saved stream.
struct SaveJob {
    GMainLoop* loop = nullptr;
    bool loaded = false;
    bool failed = false;
    bool timedOut = false;
    std::string mhtml;
};

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* job = static_cast<SaveJob*>(data);
    if (event == WEBKIT_LOAD_FINISHED) {
        job->loaded = true;
        g_main_loop_quit(job->loop);
    }
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* job = static_cast<SaveJob*>(data);
    base::DebugOutput(std::string("save page ") + uri + ": " + error->message);
    // A failure only marks the job; the loop is quit by the finished event that follows.
    job->failed = true;
    return FALSE;  // the view still reports WEBKIT_LOAD_FINISHED
}

void OnSaved(GObject* view, GAsyncResult* result, gpointer data) {
    auto* job = static_cast<SaveJob*>(data);
    GError* error = nullptr;
    GInputStream* stream = webkit_web_view_save_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (stream != nullptr) {
        // Reads synchronously in 64 KiB chunks until end of stream (0) or an error (-1), appending
        // each chunk.
        char buffer[65536];
        gssize n;
        while ((n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr)) > 0) {
            job->mhtml.append(buffer, static_cast<size_t>(n));
        }
        g_object_unref(stream);
    } else {
        base::DebugOutput(std::string("save page: ") + (error ? error->message : "failed"));
        g_clear_error(&error);
    }
    // Quit in both branches, so the second loop run returns whether or not the save worked.
    g_main_loop_quit(job->loop);
}

gboolean OnTimeout(gpointer data) {
    auto* job = static_cast<SaveJob*>(data);
    // A timeout counts as a failure; timedOut tells the caller that this source has already
    // removed itself.
    job->failed = true;
    job->timedOut = true;
    g_main_loop_quit(job->loop);
    return G_SOURCE_REMOVE;
}

struct LoopDeleter {
    void operator()(GMainLoop* l) const { g_main_loop_unref(l); }
};

// Loads the page in an off-screen window and reads it back as MHTML (main thread only).
std::optional<std::string> SaveOnMainThread(const std::string& url) {
    // Returns nothing when GTK cannot be initialised, e.g. when no display can be opened.
    if (!gtk_init_check(nullptr, nullptr)) {
        return std::nullopt;
    }
    std::unique_ptr<GMainLoop, LoopDeleter> loop(g_main_loop_new(nullptr, FALSE));
    SaveJob job;
    job.loop = loop.get();
    GtkWidget* window = gtk_offscreen_window_new();
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), &job);
    g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), &job);
    // The timer stays armed across both loop runs, so the 60 seconds cover the load and the save
    // together.
    const guint timeout = g_timeout_add_seconds(kLoadTimeoutSeconds, OnTimeout, &job);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url.c_str());
    g_main_loop_run(loop.get());
    // The save only starts after a clean load; a failed load, whose finished event still arrives,
    // or a timeout skips it.
    if (job.loaded && !job.failed) {
        webkit_web_view_save(WEBKIT_WEB_VIEW(view), WEBKIT_SAVE_MODE_MHTML, nullptr, OnSaved, &job);
        g_main_loop_run(loop.get());
    }
    // A timeout that fired already returned G_SOURCE_REMOVE, so it must not be removed a second
    // time.
    if (!job.timedOut) {
        g_source_remove(timeout);
    }
    // The handlers are detached before the window is destroyed so no late signal writes into the
    // job, which lives on this stack frame.
    g_signal_handlers_disconnect_by_data(view, &job);
    gtk_widget_destroy(window);
    // An empty MHTML result is treated like a failure.
    if (job.failed || job.mhtml.empty()) {
        return std::nullopt;
    }
    return job.mhtml;
}

class WebKitPageSaver final : public platform::PageSaverService {
public:
    std::optional<std::string> SaveAsMhtml(const std::string& url) override {
        // On the main thread the save runs inline; from any other thread the lambda runs on the
        // main thread through the apartment while this thread waits, and saved is filled through
        // the reference capture.
        if (script::Apartment::IsMainThread()) {
            return SaveOnMainThread(url);
        }
        std::optional<std::string> saved;
        script::Apartment::Invoke([&] {
            saved = SaveOnMainThread(url);
            return script::InvokeResult();
        });
        return saved;
    }
};

}  // namespace

platform::PageSaverService& WebKitPageSaverService() {
    // Function-local static: built on the first call and shared by every caller afterwards.
    static WebKitPageSaver instance;
    return instance;
}

}  // namespace zv::host
