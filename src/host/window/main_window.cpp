/*
 * Builds the program's GTK main window around the page host and the bridge server, and carries out
 * what the page and the app state ask of it. The constructor wires the bridge (object creation,
 * the external-object rule), the app state (window control, tracking sizes), window signals and
 * saved placement, and starts navigation last. Run then shows or only realizes the window and
 * spins a main loop until Quit. Commands from anywhere are queued as idle sources that check a
 * weak pointer, so they do nothing once the window is gone. Closing goes through QuitRule, which
 * lets the page's i_VOZIDA_JUGE_COULD_QUIT decide whether to hide, quit or do nothing. The first
 * finished load verifies the page by looking for i_getTop; later loads record the page's document
 * as the last frame.
 */
#include "host/window/main_window.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>

#include <algorithm>
#include <csignal>

#include <cstdlib>

#include "base/debug_output.h"
#include "host/window/test_hooks.h"
#include "host/window/window_icon.h"
#include "host/window/window_placement.h"
#include "host/window/window_rules.h"
#include "net/cookie_store.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "script/apartment.h"
#include "script/class_table.h"
#include "script/window_control.h"

namespace zv::host {
namespace {

using script::Variant;

constexpr std::string_view kWindowClass = "ZV2_4TQM";
constexpr std::string_view kHostInfoClsid = "{8B610EC4-0F05-4BD2-9E7C-BEE677BE8DD9}";
// Shown by VerifyPage when the page path is not a regular file; the next text is shown when the
// file exists but the page lacks i_getTop.
constexpr std::string_view kMissingPageText = "缺少其他支持文件,请下载安装完整版";
constexpr std::string_view kUpgradeBrowserText =
    "您需要升级你的IE浏览器版本,需要下载安装 IE6 以上版本浏览器\r\n\r\n你可以百度下载,或者\r\n"
    "https://webkitgtk.org/";
constexpr std::string_view kReminderCaption = "提醒";
constexpr std::string_view kQuitCaption = "确认退出";
// How long the first load waits for the page's web process to connect the bridge.
constexpr gint64 kConnectWaitUs = 3 * G_USEC_PER_SEC;

// What MainWindow::Current returns. The constructor sets it, and the destructor clears it only if
// it still points to that window.
MainWindow* gCurrent = nullptr;
// Hooks for the next window that RunMainWindow makes, so SetMainWindowHooks must be called before
// RunMainWindow.
MainWindowHooks gHooks;

// Monotonic milliseconds cut to 32 bits, so the value wraps about every 49.7 days. Toggle compares
// it with appState_.lastActivationTick.
uint32_t NowTick() {
    return static_cast<uint32_t>(g_get_monotonic_time() / 1000);
}

// One command waiting in the main loop. The weak copy of alive_ lets the idle callback see that
// the window was destroyed in the meantime.
struct PostedCommand {
    std::weak_ptr<MainWindow*> window;
    int command;
    intptr_t wParam;
    intptr_t lParam;
};

// The primary monitor (else the first one) of the window's display, or null.
GdkMonitor* ScreenMonitor(GtkWidget* window) {
    GdkDisplay* display = gtk_widget_get_display(window);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    return monitor != nullptr ? monitor : gdk_display_get_monitor(display, 0);
}

}  // namespace

// What the page's objects may do with the main window (the app state's window control).
class MainWindowControl final : public script::WindowControl {
public:
    explicit MainWindowControl(MainWindow& window) : window_(window) {}

    void BringToFront() override { window_.BringToFront(); }
    void Hide() override { window_.Hide(); }
    void Maximize() override { gtk_window_maximize(GTK_WINDOW(window_.widget())); }
    bool IsVisible() const override { return gtk_widget_get_visible(window_.widget()); }
    void PostCommand(int command) override { window_.PostCommand(command); }
    void QuitLoop(int exitCode) override { window_.Quit(exitCode); }
    void SetTitle(const std::string& title) override { window_.SetTitle(title); }
    void ApplyTrackingSizes() override { window_.ApplyTrackingSizes(); }

    // Moves to the origin, resizes, then centres on the monitor. For example, width 800 on a
    // 1920-wide monitor at x 0 lands at x 560. std::max keeps a window wider than the screen at
    // the monitor's left edge, and with no monitor the window stays at 0, 0.
    void ResizeCentred(int width, int height) override {
        GtkWindow* window = GTK_WINDOW(window_.widget());
        gtk_window_move(window, 0, 0);
        gtk_window_resize(window, width, height);
        GdkRectangle area{0, 0, 0, 0};
        if (GdkMonitor* monitor = ScreenMonitor(window_.widget())) {
            gdk_monitor_get_geometry(monitor, &area);
        }
        gtk_window_move(window, area.x + std::max(0, (area.width - width) / 2),
                        area.y + std::max(0, (area.height - height) / 2));
    }

    // Reports 0 by 0 when the display has no monitor.
    void ScreenSize(int& width, int& height) const override {
        GdkRectangle area{0, 0, 0, 0};
        if (GdkMonitor* monitor = ScreenMonitor(window_.widget())) {
            gdk_monitor_get_geometry(monitor, &area);
        }
        width = area.width;
        height = area.height;
    }

    // Returns 0 before the window is realized or when it is not an X11 window; otherwise returns
    // the X window id cut to 32 bits.
    int32_t Handle() const override {
        GdkWindow* window = gtk_widget_get_window(window_.widget());
        if (window == nullptr || !GDK_IS_X11_WINDOW(window)) {
            return 0;
        }
        return static_cast<int32_t>(gdk_x11_window_get_xid(window));
    }

    script::DispatchPtr LastFrame() const override { return window_.lastFrame(); }

    void PostCommandWith(int command, intptr_t wParam, intptr_t lParam) override {
        window_.PostCommand(command, wParam, lParam);
    }

    // Empty when the page lacks the function, threw, or is not connected, so callers must tell
    // these cases apart from an undefined result.
    std::optional<Variant> CallPageFunction(const std::string& name,
                                            std::vector<Variant> args) override {
        return window_.bridge().CallFunction(name, std::move(args));
    }

private:
    MainWindow& window_;
};

MainWindow* MainWindow::Current() {
    return gCurrent;
}

// The rule's services reach bridge_ and hooks_ through this, and they only run when the page later
// asks for its external object. alive_ is the shared pointer whose weak copies posted commands
// check.
MainWindow::MainWindow(settings::CFtsOption& options, MainWindowHooks hooks)
    : options_(options),
      hooks_(std::move(hooks)),
      registration_(appState_),
      bridge_(platform::RuntimeDirectory()),
      externalRule_(
          ExternalObjectRule::Services{[this] { return bridge_.CallFunction("i_exe_getcom"); },
                                       [this] { return hooks_.createObject(kHostInfoClsid); },
                                       &appState_, registration_.handle()}),
      alive_(std::make_shared<MainWindow*>(this)) {
    // Without a hook, objects come from the script class table. Both the rule and the bridge read
    // hooks_ at call time, so they see this default.
    if (!hooks_.createObject) {
        hooks_.createObject = [](std::string_view name) { return script::CreateObject(name); };
    }
    gCurrent = this;

    // Initialisation: icon, view, app state, title, then the page.
    gdk_set_program_class(std::string(kWindowClass).c_str());
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // Takes its own reference, so window_ stays valid until the g_object_unref after
    // gtk_widget_destroy in the destructor.
    g_object_ref_sink(window_);
    SetWindowIcons(GTK_WINDOW(window_));
    gtk_window_set_default_size(GTK_WINDOW(window_), appState_.minTrackWidth,
                                appState_.minTrackHeight);

    page_ = std::make_unique<PageHost>(bridge_, platform::ProgramDirectory());
    // The page's cookies and the program's own HTTP requests share one cookie file.
    const std::string cookieFile = options.dataDirectory + "cookies.txt";
    page_->PersistCookies(cookieFile);
    net::SetCookieStorePath(cookieFile);
    gtk_container_add(GTK_CONTAINER(window_), page_->view());
    page_->onLoadFinished = [this] { OnLoadFinished(); };
    // A page's new ActiveXObject tries the test objects first, then the creation hook; a null
    // result means the ProgID is unknown.
    bridge_.createObject = [this](std::string_view progId) -> script::DispatchPtr {
        if (script::DispatchPtr test = CreateTestObject(progId)) {
            return test;
        }
        return hooks_.createObject(progId);
    };
    bridge_.getExternal = [this] { return externalRule_.Answer(); };

    appState_.active = true;
    appState_.minimized = false;
    appState_.hidden = false;
    control_ = std::make_unique<MainWindowControl>(*this);
    appState_.window = control_.get();
    // Resizable down to 662 x 490 and up to the whole screen (the page may narrow this with
    // SetMaxMinWidthHeight); size and position are those of the last run.
    appState_.minTrackWidth = 662;
    appState_.minTrackHeight = 490;
    const WindowRect screen = ScreenBounds(gtk_widget_get_display(window_));
    // The maximum is the screen size but never less than the minimum. For example, a 640 x 480
    // screen still gives 662 x 490.
    appState_.maxTrackWidth = std::max(screen.width, appState_.minTrackWidth);
    appState_.maxTrackHeight = std::max(screen.height, appState_.minTrackHeight);
    ApplyTrackingSizes();
    placement_ = std::make_unique<WindowPlacementKeeper>(GTK_WINDOW(window_), options_);
    // Must follow ApplyTrackingSizes and construction of the placement keeper; the restored size
    // is bounded below by the minimums just set.
    placement_->Restore(appState_.minTrackWidth, appState_.minTrackHeight);
    SetTitle(BuildWindowTitle(options_.title, options_.companyName));

    g_signal_connect(window_, "delete-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                         static_cast<MainWindow*>(self)->QuitRule(true);
                         return TRUE;  // the quit rule decides; the window is never just closed
                     }),
                     this);
    g_signal_connect(window_, "notify::is-active",
                     G_CALLBACK(+[](GObject* window, GParamSpec*, gpointer self) {
                         static_cast<MainWindow*>(self)->OnActivation(
                             gtk_window_is_active(GTK_WINDOW(window)) != FALSE);
                     }),
                     this);
    g_signal_connect(window_, "map", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         static_cast<MainWindow*>(self)->OnShown(true);
                     }),
                     this);
    g_signal_connect(window_, "unmap", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         static_cast<MainWindow*>(self)->OnShown(false);
                     }),
                     this);
    g_signal_connect(
        window_, "window-state-event",
        G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, gpointer self) -> gboolean {
            // Keeps the minimized flag that Toggle reads in step with the window manager.
            // Returning FALSE lets other handlers see the event too.
            static_cast<MainWindow*>(self)->appState_.minimized =
                (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
            return FALSE;
        }),
        this);

    // Navigation comes last, once the load-finished handler, the bridge callbacks and the window
    // control are all in place.
    page_->Navigate(options_.pagePath);
}

MainWindow::~MainWindow() {
    // The destroy hook runs while everything is still whole. Dropping alive_ next turns any queued
    // command into a no-op.
    if (hooks_.onDestroy) {
        hooks_.onDestroy(*this);
    }
    alive_.reset();
    // The window control is detached from the app state before it is freed. Script objects the app
    // state holds are released before the page host goes.
    appState_.window = nullptr;
    control_.reset();
    lastFrame_.reset();
    appState_.external.reset();
    appState_.tray.reset();
    appState_.clickCallback.reset();
    page_.reset();
    placement_.reset();
    gtk_widget_destroy(window_);
    g_object_unref(window_);
    if (loop_ != nullptr) {
        g_main_loop_unref(loop_);
    }
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
}

// With showMode 0 the window is only realized, so it has an X window for Handle without appearing.
// The call blocks until Quit, and placement is saved after the loop ends.
int MainWindow::Run(int showMode) {
    gtk_widget_show(page_->view());
    if (showMode != 0) {
        gtk_widget_show(window_);
    } else {
        gtk_widget_realize(window_);
    }
    loop_ = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop_);
    placement_->Save();
    return exitCode_;
}

// Records the code that Run returns, and stops the loop if one exists.
void MainWindow::Quit(int exitCode) {
    exitCode_ = exitCode;
    if (loop_ != nullptr) {
        g_main_loop_quit(loop_);
    }
}

// HandleCommand runs later from the main loop at default priority. Ownership of the PostedCommand
// passes to the idle source, whose destroy notify frees it once the callback has run or the source
// is removed.
void MainWindow::PostCommand(int command, intptr_t wParam, intptr_t lParam) {
    auto posted = std::make_unique<PostedCommand>(PostedCommand{alive_, command, wParam, lParam});
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* c = static_cast<PostedCommand*>(data);
            if (std::shared_ptr<MainWindow*> window = c->window.lock()) {
                (*window)->HandleCommand(c->command, c->wParam, c->lParam);
            }
            return G_SOURCE_REMOVE;
        },
        posted.release(),
        [](gpointer data) {
            std::unique_ptr<PostedCommand> owned(static_cast<PostedCommand*>(data));
        });
}

void MainWindow::HandleCommand(int command, intptr_t wParam, intptr_t lParam) {
    switch (command) {
        case kCommandClose:
            QuitRule(true);
            break;
        case kCommandTrayMenu0:
            bridge_.RunScript("i_TrayMenu_0();");
            break;
        // wParam 1 shows the window. It also calls the click callback through the apartment, but
        // only when lParam carries that callback's current address. Any other wParam toggles.
        case kCommandShowOrToggle:
            if (wParam == 1) {
                BringToFront();
                appState_.hidden = false;
                script::DispatchPtr callback = appState_.clickCallback;
                if (callback && lParam == reinterpret_cast<intptr_t>(callback.get())) {
                    script::Apartment::CallFunction(callback, {});
                }
            } else {
                Toggle();
            }
            break;
        case kCommandQuit:
            QuitRule(false);
            break;
        case kCommandPipeTexts:
            if (hooks_.onPendingPipeTexts) {
                hooks_.onPendingPipeTexts(*this);
            }
            break;
        case kCommandTrayMenu2:
            bridge_.RunScript("i_TrayMenu_2();");
            break;
        default:
            // Unknown commands are dropped silently.
            break;  // WM_USER + n without a handler of its own
    }
}

void MainWindow::QuitRule(bool fromClose) {
    // A second request while the first still waits (for the page or the question) is ignored.
    if (inQuitRule_) {
        return;
    }
    inQuitRule_ = true;
    std::vector<Variant> args;
    // A window close passes 1 as the page function's only argument; a quit command passes none.
    if (fromClose) {
        args.push_back(Variant::Long(1));
    }
    const QuitDecision decision =
        DecideQuit(bridge_.CallFunction("i_VOZIDA_JUGE_COULD_QUIT", std::move(args)));
    switch (decision.action) {
        // Besides hiding, this puts the tray object's Visible to false and lets the hook
        // unregister hotkeys.
        case QuitDecision::Action::HideToTray:
            Hide();
            if (appState_.tray) {
                appState_.tray->InvokeByName("Visible", script::InvokeKind::Put,
                                             {Variant::Boolean(false)});
            }
            if (hooks_.unregisterHotkeys) {
                hooks_.unregisterHotkeys(*this);
            }
            break;
        case QuitDecision::Action::Hide:
            Hide();
            break;
        case QuitDecision::Action::Nothing:
            break;
        case QuitDecision::Action::Quit:
            // Quits only if there is no question or the user answers OK. Cancel leaves the window
            // as it was, and quitting ends Run with exit code 1.
            if (!decision.question.empty() &&
                platform::ShowMessage(decision.question, kQuitCaption,
                                      platform::MessageButtons::OkCancel) != platform::kIdOk) {
                break;
            }
            Hide();
            Quit(1);
            break;
    }
    inQuitRule_ = false;
}

void MainWindow::BringToFront() {
    gtk_widget_show(window_);
    gtk_window_deiconify(GTK_WINDOW(window_));
    // GDK_CURRENT_TIME asks the window manager to raise the window now rather than weighing it
    // against a user event's timestamp.
    gtk_window_present_with_time(GTK_WINDOW(window_), GDK_CURRENT_TIME);
}

void MainWindow::Hide() {
    gtk_widget_hide(window_);
    // Gone from the screen before anything else happens (a screenshot may follow at once).
    gdk_display_sync(gtk_widget_get_display(window_));
}

void MainWindow::Toggle() {
    // ToggleShows weighs the three state flags and the time since the last activation. Its answer
    // picks show or hide, and hidden is kept in step with it.
    if (ToggleShows(appState_.minimized, appState_.hidden, appState_.active, NowTick(),
                    appState_.lastActivationTick)) {
        BringToFront();
        appState_.hidden = false;
    } else {
        Hide();
        appState_.hidden = true;
    }
}

void MainWindow::SetTitle(const std::string& title) {
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

void MainWindow::ApplyTrackingSizes() {
    GdkGeometry geometry{};
    geometry.min_width = appState_.minTrackWidth;
    geometry.min_height = appState_.minTrackHeight;
    geometry.max_width = appState_.maxTrackWidth;
    geometry.max_height = appState_.maxTrackHeight;
    gtk_window_set_geometry_hints(
        GTK_WINDOW(window_), nullptr, &geometry,
        static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

void MainWindow::StopBlinking() {
    if (appState_.tray) {
        appState_.tray->InvokeByName("isTimer", script::InvokeKind::Put, {Variant::Boolean(false)});
    }
}

// The tick is stored on deactivation too; Toggle compares it with the current time.
void MainWindow::OnActivation(bool active) {
    appState_.active = active;
    if (active) {
        appState_.hidden = false;
        StopBlinking();
    }
    appState_.lastActivationTick = NowTick();
}

// Driven by map and unmap: a mapped window counts as active and not hidden, an unmapped one as
// inactive and hidden.
void MainWindow::OnShown(bool shown) {
    appState_.active = shown;
    appState_.hidden = !shown;
    if (shown) {
        StopBlinking();
    }
}

// The first finished load only verifies the page. Each later load stores the page's document as
// lastFrame_, and the old one is kept when evaluation fails or yields no object.
void MainWindow::OnLoadFinished() {
    if (!verified_) {
        verified_ = true;
        VerifyPage();
        return;
    }
    script::InvokeResult document = bridge_.Evaluate("document");
    if (document.ok() && document.value().type() == script::VT_DISPATCH) {
        lastFrame_ = document.value().ObjectValue();
    }
}

void MainWindow::VerifyPage() {
    // The page's web process connects the bridge as it starts; give it a moment if the load
    // finished first.
    const gint64 deadline = g_get_monotonic_time() + kConnectWaitUs;
    // Turns the main context without blocking, so the bridge can accept the connection, and sleeps
    // 1 ms between turns for at most kConnectWaitUs.
    while (!bridge_.IsConnected() && g_get_monotonic_time() < deadline) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    if (bridge_.HasFunction("i_getTop")) {
        if (hooks_.onPageVerified) {
            hooks_.onPageVerified(*this);
        }
        return;
    }
    // Picks the message by whether the page file exists, shows it, then ends the loop with exit
    // code 1.
    const bool missing = !platform::IsRegularFile(options_.pagePath);
    platform::ShowMessage(missing ? kMissingPageText : kUpgradeBrowserText, kReminderCaption,
                          platform::MessageButtons::Ok);
    Quit(1);
}

void SetMainWindowHooks(MainWindowHooks hooks) {
    gHooks = std::move(hooks);
}

int RunMainWindow(int showMode) {
    // Returns 1 when GTK cannot open a display.
    if (!gtk_init_check(nullptr, nullptr)) {
        base::DebugOutput("zv: cannot open the display");
        return 1;
    }
    InstallTestHooks();
    // Enters the script apartment only when this thread is not already its main thread, and leaves
    // it again after the loop.
    const bool ownApartment = !script::Apartment::IsMainThread();
    if (ownApartment) {
        script::Apartment::Enter();
    }
    int exitCode = 1;
    {
        // The window lives in this inner scope, so it is destroyed before the exit code is
        // returned and after the test workers are joined.
        MainWindow window(settings::Options(), gHooks);
        // A stop request from the system (logout, kill) ends the program in order, with 0.
        const auto stop = [](gpointer data) -> gboolean {
            static_cast<MainWindow*>(data)->Quit(0);
            // G_SOURCE_CONTINUE keeps both signal handlers installed. They are removed once Run
            // returns, before the window they point to is destroyed.
            return G_SOURCE_CONTINUE;
        };
        const guint term = g_unix_signal_add(SIGTERM, stop, &window);
        const guint interrupt = g_unix_signal_add(SIGINT, stop, &window);
        exitCode = window.Run(showMode);
        g_source_remove(term);
        g_source_remove(interrupt);
        if (ownApartment) {
            script::Apartment::Leave();
        }
        JoinTestWorkers();
    }
    return exitCode;
}

}  // namespace zv::host
