// The desktop presence end to end: zv on an X server and a session bus of the test's own. With a
// StatusNotifierWatcher stand-in the tray icon is a StatusNotifierItem whose tip, menu, clicks
// and blinking the test reads and drives over D-Bus; without one, the icon docks into an XEmbed
// notification area. Hotkeys are pressed with xdotool, notices are found and clicked on the X
// display, and a second plain start raises the first window.
#include <gio/gio.h>

#include <csignal>
#include <cstdio>
#include <thread>

#include "page_test.h"
#include "pipe/y_pipe.h"

namespace zv {
namespace {

using namespace e2e;
using namespace std::chrono_literals;

// Standard output of a shell command.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            out.append(buffer, n);
        }
        pclose(pipe);
    }
    return out;
}

bool MainWindowVisible() {
    return !Output("xdotool search --onlyvisible --class ZV2_4TQM 2>/dev/null").empty();
}

// Polls until `condition` holds or `limit` passes.
template <class F>
bool Eventually(F condition, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(25ms);
    }
    return condition();
}

// An X server of the test's own: hotkeys are grabbed per server and windows are found by
// class, so tests running side by side must not share one.
class PrivateDisplay {
public:
    PrivateDisplay() {
        for (int attempt = 0; attempt < 20 && server_ == nullptr; ++attempt) {
            const int number = 300 + static_cast<int>((getpid() + attempt * 7) % 600);
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
                continue;
            }
            auto server = std::make_unique<testing::ChildProcess>(
                std::vector<std::string>{"/usr/bin/Xvfb", ":" + std::to_string(number), "-screen",
                                         "0", "1280x800x24", "-nolisten", "tcp"});
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            while (!fs::exists(socket) && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(20ms);
            }
            if (fs::exists(socket)) {
                name_ = ":" + std::to_string(number);
                server_ = std::move(server);
            }
        }
    }
    ~PrivateDisplay() {
        if (server_) {
            server_->Signal(SIGTERM);  // lets the server remove its lock and socket
            server_->Wait(5s);
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    /// The display name, empty when no server could be started.
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::unique_ptr<testing::ChildProcess> server_;
};

class TrayTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        display_ = std::make_unique<PrivateDisplay>();
        ASSERT_FALSE(display_->name().empty());
        previousDisplay_ = std::getenv("DISPLAY");
        setenv("DISPLAY", display_->name().c_str(), 1);
        busPath_ = home_.root() + "/bus";
        bus_ = std::make_unique<testing::ChildProcess>(std::vector<std::string>{
            "/usr/bin/dbus-daemon", "--session", "--nofork", "--address=unix:path=" + busPath_});
        ASSERT_TRUE(Eventually([&] { return fs::exists(busPath_); }));
        InstallPage(PageSource("tray.html"));
        // The icon and notice pictures lie beside the program.
        fs::copy(std::string(ZV_BIN_DIR) + "/icons", programDir_ / "icons");
    }

    void TearDown() override {
        zv_.reset();
        helper_.reset();
        if (connection_ != nullptr) {
            g_object_unref(connection_);
        }
        bus_.reset();
        if (display_) {
            setenv("DISPLAY", previousDisplay_.c_str(), 1);
            display_.reset();
        }
        PageTest::TearDown();
    }

    // The program's environment; another runtime folder makes another user's copy as far as
    // the send pipe is concerned.
    std::map<std::string, std::string> Environment(const std::string& runtime = "run",
                                                   const std::string& log = "") const {
        fs::create_directories(home_.root() + "/" + runtime);
        return {{"HOME", home_.home()},
                {"XDG_CONFIG_HOME", home_.home() + "/.config"},
                {"XDG_RUNTIME_DIR", home_.root() + "/" + runtime},
                {"ZV_MACHINE_CONFIG_DIR", home_.root() + "/etc"},
                {"ZV_TEST_HOOKS", log.empty() ? PageLog() : log},
                {"ZV_TEST_MESSAGE_LOG", home_.root() + "/messages.log"},
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + busPath_}};
    }

    std::string PageLog() const { return home_.root() + "/page.log"; }
    std::string HelperLog() const { return home_.root() + "/helper.log"; }

    void StartHelper(const std::string& name) {
        helper_ = std::make_unique<testing::ChildProcess>(
            std::vector<std::string>{std::string(ZV_E2E_TESTS_DIR) + "/" + name, HelperLog()},
            Environment());
        ASSERT_TRUE(Eventually([&] { return !testing::ReadFile(HelperLog()).empty(); }))
            << helper_->StandardError();
    }

    // Starts zv (hidden with "-h") and waits for its page.
    void StartZv(const std::vector<std::string>& args = {}) {
        fs::create_directories(home_.root() + "/run");
        std::vector<std::string> argv = {(programDir_ / "zv").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        zv_ = std::make_unique<testing::ChildProcess>(argv, Environment());
        ASSERT_TRUE(HasLine("ready", 20s))
            << Joined(Lines(testing::ReadFile(PageLog()))) << zv_->StandardError();
    }

    bool HasLine(const std::string& line, std::chrono::milliseconds limit = 10s) const {
        return Eventually([&] { return Contains(Lines(testing::ReadFile(PageLog())), line); },
                          limit);
    }

    // A text for the page's i_SendFile, through the send pipe, leaving the window as it is.
    static void Tell(const std::string& text) {
        ASSERT_TRUE(pipe::SendPipeMessageWaiting(text, 1, 90000001, "zv2_pipe_send"));
    }

    GDBusConnection* Bus() {
        if (connection_ == nullptr) {
            connection_ = g_dbus_connection_new_for_address_sync(
                ("unix:path=" + busPath_).c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
        }
        return connection_;
    }

    // Calls a method of zv's item; the reply (caller unrefs) or null.
    GVariant* Call(const char* path, const char* interface, const char* method,
                   GVariant* parameters) {
        GError* error = nullptr;
        GVariant* reply =
            g_dbus_connection_call_sync(Bus(), item_.c_str(), path, interface, method, parameters,
                                        nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        if (reply == nullptr) {
            ADD_FAILURE() << method << ": " << error->message;
            g_error_free(error);
        }
        return reply;
    }

    // A property of the item, as its printed GVariant text.
    std::string Property(const char* name) {
        GVariant* reply = Call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
        if (reply == nullptr) {
            return {};
        }
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        gchar* text = g_variant_print(value, FALSE);
        std::string result = text;
        g_free(text);
        g_variant_unref(value);
        g_variant_unref(reply);
        return result;
    }

    // The menu layout: its revision and its entries (id, label or "-" for a separator).
    std::pair<guint, std::vector<std::pair<int, std::string>>> Layout() {
        std::vector<std::pair<int, std::string>> entries;
        const gchar* none[] = {nullptr};
        GVariant* reply = Call("/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                               g_variant_new("(ii^as)", 0, -1, none));
        if (reply == nullptr) {
            return {0, entries};
        }
        guint revision = 0;
        GVariant* layout = nullptr;
        g_variant_get(reply, "(u@(ia{sv}av))", &revision, &layout);
        GVariant* children = g_variant_get_child_value(layout, 2);
        for (gsize i = 0; i < g_variant_n_children(children); ++i) {
            GVariant* boxed = g_variant_get_child_value(children, i);
            GVariant* child = g_variant_get_variant(boxed);
            gint32 id = 0;
            g_variant_get_child(child, 0, "i", &id);
            GVariant* props = g_variant_get_child_value(child, 1);
            const gchar* label = nullptr;
            const gchar* type = nullptr;
            std::string text;
            if (g_variant_lookup(props, "type", "&s", &type) && g_strcmp0(type, "separator") == 0) {
                text = "-";
            } else if (g_variant_lookup(props, "label", "&s", &label)) {
                text = label;
            }
            entries.emplace_back(id, text);
            g_variant_unref(props);
            g_variant_unref(child);
            g_variant_unref(boxed);
        }
        g_variant_unref(children);
        g_variant_unref(layout);
        g_variant_unref(reply);
        return {revision, entries};
    }

    // The menu as a host shows it: AboutToShow, then the layout once it has been prepared (the
    // item may answer AboutToShow before the page has been asked; a host then follows the
    // layout's revision, as this does).
    std::vector<std::pair<int, std::string>> Menu() {
        const guint before = Layout().first;
        if (GVariant* shown = Call("/MenuBar", "com.canonical.dbusmenu", "AboutToShow",
                                   g_variant_new("(i)", 0))) {
            g_variant_unref(shown);
        }
        std::pair<guint, std::vector<std::pair<int, std::string>>> layout;
        Eventually([&] { return (layout = Layout()).first != before; }, 5s);
        return layout.second;
    }

    void Choose(int id) {
        if (GVariant* reply =
                Call("/MenuBar", "com.canonical.dbusmenu", "Event",
                     g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u))) {
            g_variant_unref(reply);
        }
    }

    void Activate() {
        if (GVariant* reply = Call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                                   g_variant_new("(ii)", 0, 0))) {
            g_variant_unref(reply);
        }
    }

    std::unique_ptr<PrivateDisplay> display_;
    std::string previousDisplay_;
    std::string busPath_;
    std::unique_ptr<testing::ChildProcess> bus_;
    std::unique_ptr<testing::ChildProcess> helper_;
    std::unique_ptr<testing::ChildProcess> zv_;
    GDBusConnection* connection_ = nullptr;
    std::string item_;  ///< the item's bus name
};

TEST_F(TrayTest, StatusNotifierItemFollowsThePageAndTogglesTheWindow) {
    StartHelper("zv_sni_watcher");
    StartZv();
    ASSERT_TRUE(Eventually([&] {
        return Contains(Lines(testing::ReadFile(HelperLog())), "watching") &&
               Lines(testing::ReadFile(HelperLog())).size() > 1;
    })) << zv_->StandardError();
    const std::string registered = Lines(testing::ReadFile(HelperLog()))[1];
    ASSERT_EQ(registered.rfind("registered org.kde.StatusNotifierItem-", 0), 0u) << registered;
    item_ = registered.substr(11, registered.find(' ', 11) - 11);

    // The tip comes from i_EXE_GetTxt() with the hotkey letter.
    EXPECT_EQ(Property("ToolTip"), "('', [], '托盘提示 Ctrl+Q', '')");
    EXPECT_EQ(Property("IconName"), "'zv-tray'");
    EXPECT_EQ(Property("Menu"), "'/MenuBar'");

    // Position 2 deleted (empty text), 1 renamed with the letter, 0 renamed, 4 kept (a number).
    const auto menu = Menu();
    std::vector<std::string> labels;
    for (const auto& [id, label] : menu) {
        labels.push_back(label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"面板", "显示 (Ctrl+Q)", "-", "退出voZida"}))
        << zv_->StandardError();

    // Activation toggles: the window started shown and active, so it hides, then comes back.
    ASSERT_TRUE(Eventually([] { return MainWindowVisible(); }));
    std::this_thread::sleep_for(600ms);
    Activate();
    EXPECT_TRUE(Eventually([] { return !MainWindowVisible(); }));
    Activate();
    EXPECT_TRUE(Eventually([] { return MainWindowVisible(); }));

    // "设置面板" (now "面板") runs the page's i_TrayMenu_0.
    ASSERT_EQ(menu.size(), 4u);
    Choose(menu[0].first);
    EXPECT_TRUE(HasLine("menu0"));

    // Blinking while hidden: about four frames a second; showing the window stops it.
    Tell("hide");
    ASSERT_TRUE(Eventually([] { return !MainWindowVisible(); }));
    Tell("blink");
    ASSERT_TRUE(HasLine("blinking true"));
    std::vector<std::string> frames;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 2s) {
        const std::string icon = Property("IconName");
        if (frames.empty() || frames.back() != icon) {
            frames.push_back(icon);
        }
        std::this_thread::sleep_for(20ms);
    }
    // 2 s at 250 ms a frame: about 8 changes.
    EXPECT_GE(frames.size(), 6u) << Joined(frames);
    EXPECT_LE(frames.size(), 10u) << Joined(frames);
    Activate();
    ASSERT_TRUE(Eventually([] { return MainWindowVisible(); }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Property("IconName"), "'zv-tray'");
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(Property("IconName"), "'zv-tray'");

    // "退出voZida" runs the quit rule: the page is asked and the program ends.
    Choose(menu[3].first);
    EXPECT_TRUE(HasLine("quit asked"));
    EXPECT_EQ(zv_->Wait(20s), 1) << zv_->StandardError();
    EXPECT_GE(PassedChecks(Lines(testing::ReadFile(PageLog()))), 3);
}

TEST_F(TrayTest, WithoutWatcherTheIconDocksIntoTheXEmbedArea) {
    StartHelper("zv_xembed_tray");
    StartZv();
    EXPECT_TRUE(Eventually([&] {
        for (const std::string& line : Lines(testing::ReadFile(HelperLog()))) {
            if (line.rfind("dock ", 0) == 0) {
                return true;
            }
        }
        return false;
    })) << Joined(Lines(testing::ReadFile(HelperLog())))
        << zv_->StandardError();
}

TEST_F(TrayTest, HotkeyTogglesUntilReleased) {
    StartZv();
    ASSERT_TRUE(Eventually([] { return MainWindowVisible(); }));
    std::this_thread::sleep_for(600ms);
    Output("xdotool key ctrl+q");
    EXPECT_TRUE(Eventually([] { return !MainWindowVisible(); })) << zv_->StandardError();
    // With Num Lock on the key still counts.
    Output("xdotool key --clearmodifiers Num_Lock; xdotool key ctrl+q; xdotool key Num_Lock");
    EXPECT_TRUE(Eventually([] { return MainWindowVisible(); })) << zv_->StandardError();

    Tell("release");
    ASSERT_TRUE(HasLine("release true"));
    std::this_thread::sleep_for(600ms);
    Output("xdotool key ctrl+q");
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(MainWindowVisible());
    zv_->Signal(SIGTERM);
    EXPECT_EQ(zv_->Wait(20s), 0);
}

TEST_F(TrayTest, ToolHotkeysStartTheToolsBesideTheProgram) {
    // Stand-ins for the screen tool and the web tool that note how they were started.
    const std::string started = home_.root() + "/started.log";
    for (const char* tool : {"zvScreen", "veDu"}) {
        const fs::path path = programDir_ / tool;
        std::ofstream(path) << "#!/bin/sh\necho " << tool << " \"$@\" >> '" << started << "'\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    StartZv();
    Output("xdotool key super+s");
    ASSERT_TRUE(Eventually([&] { return Lines(testing::ReadFile(started)).size() == 1; }));
    Output("xdotool key ctrl+alt+s");
    ASSERT_TRUE(Eventually([&] { return Lines(testing::ReadFile(started)).size() == 2; }));
    Output("xdotool key ctrl+alt+b");
    ASSERT_TRUE(Eventually([&] { return Lines(testing::ReadFile(started)).size() == 3; }));
    EXPECT_EQ(Lines(testing::ReadFile(started)),
              (std::vector<std::string>{"zvScreen -o", "zvScreen -o", "veDu -o"}));
    zv_->Signal(SIGTERM);
    EXPECT_EQ(zv_->Wait(20s), 0);
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

std::optional<Geometry> NoticeGeometry() {
    const std::string id = Output("xdotool search --onlyvisible --name '^zv notice$' 2>/dev/null");
    if (id.empty()) {
        return std::nullopt;
    }
    const std::string first = id.substr(0, id.find('\n'));
    const std::string shell = Output("xdotool getwindowgeometry --shell " + first);
    Geometry g;
    if (std::sscanf(shell.c_str(), "WINDOW=%*d\nX=%d\nY=%d\nWIDTH=%d\nHEIGHT=%d", &g.x, &g.y,
                    &g.width, &g.height) != 4) {
        return std::nullopt;
    }
    return g;
}

TEST_F(TrayTest, NoticeSitsBottomRightForItsSecondsAndClickBringsTheWindow) {
    StartZv();
    const std::string size = Output("xdotool getdisplaygeometry");
    int screenWidth = 0;
    int screenHeight = 0;
    ASSERT_EQ(std::sscanf(size.c_str(), "%d %d", &screenWidth, &screenHeight), 2);

    Tell("pop");
    ASSERT_TRUE(HasLine("pop false"));
    std::optional<Geometry> notice;
    ASSERT_TRUE(Eventually([&] { return (notice = NoticeGeometry()).has_value(); }));
    const auto shown = std::chrono::steady_clock::now();
    EXPECT_EQ(notice->x + notice->width, screenWidth - 10);
    EXPECT_EQ(notice->y + notice->height, screenHeight);
    ASSERT_TRUE(Eventually([] { return !NoticeGeometry(); }, 10s));
    const auto lasted = std::chrono::steady_clock::now() - shown;
    EXPECT_GT(lasted, 3500ms);
    EXPECT_LT(lasted, 6500ms);

    // A click on a notice without a link brings the hidden window and calls the page's callback;
    // a huge marked-up text is just one line.
    Tell("hide");
    ASSERT_TRUE(Eventually([] { return !MainWindowVisible(); }));
    Tell("popclick");
    ASSERT_TRUE(Eventually([&] { return (notice = NoticeGeometry()).has_value(); }));
    EXPECT_LT(notice->height, 200);
    Output("xdotool mousemove " + std::to_string(notice->x + notice->width / 2) + " " +
           std::to_string(notice->y + notice->height / 2) + " click 1");
    EXPECT_TRUE(Eventually([] { return MainWindowVisible(); }));
    EXPECT_TRUE(HasLine("clicked"));
    EXPECT_TRUE(Eventually([] { return !NoticeGeometry(); }, 3s));
    zv_->Signal(SIGTERM);
    EXPECT_EQ(zv_->Wait(20s), 0);
}

TEST_F(TrayTest, SecondPlainStartRaisesTheFirstAndEnds) {
    StartZv({"-h"});
    EXPECT_FALSE(MainWindowVisible());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"-h"}}) {
        Tell("hide");
        ASSERT_TRUE(Eventually([] { return !MainWindowVisible(); }));
        std::vector<std::string> argv = {(programDir_ / "zv").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        testing::ChildProcess second(argv, Environment());
        EXPECT_EQ(second.Wait(10s), 0) << second.StandardError();
        EXPECT_TRUE(Eventually([] { return MainWindowVisible(); }));
    }
    // The first copy keeps serving: its pipe still takes texts and its page still answers.
    Tell("release");
    EXPECT_TRUE(HasLine("release true"));
    zv_->Signal(SIGTERM);
    EXPECT_EQ(zv_->Wait(20s), 0);
}

TEST_F(TrayTest, HiddenIntoTheTrayWithoutAnyTrayTheWindowStillComesBack) {
    StartZv();
    ASSERT_TRUE(HasLine("own hotkey true"));
    ASSERT_TRUE(Eventually([] { return MainWindowVisible(); }));
    // The quit rule's hide answer: hidden, icon gone, hotkeys released; the program runs on.
    Tell("into tray");
    ASSERT_TRUE(HasLine("tray visible false"));
    EXPECT_FALSE(MainWindowVisible());
    Output("xdotool key ctrl+q");
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(MainWindowVisible());
    // A plain start brings it back.
    testing::ChildProcess second({(programDir_ / "zv").string()}, Environment());
    EXPECT_EQ(second.Wait(10s), 0) << second.StandardError();
    EXPECT_TRUE(Eventually([] { return MainWindowVisible(); }));
    zv_->Signal(SIGTERM);
    EXPECT_EQ(zv_->Wait(20s), 0);
}

TEST_F(TrayTest, AHotkeyHeldByAnotherProgramIsRefused) {
    StartZv();
    ASSERT_TRUE(HasLine("own hotkey true"));
    // A copy that does not see the first one's pipe runs on its own, and cannot have Ctrl+Q.
    const std::string otherLog = home_.root() + "/other.log";
    testing::ChildProcess other({(programDir_ / "zv").string()}, Environment("run2", otherLog));
    EXPECT_TRUE(Eventually(
        [&] { return Contains(Lines(testing::ReadFile(otherLog)), "own hotkey false"); }, 20s))
        << Joined(Lines(testing::ReadFile(otherLog))) << other.StandardError();
    other.Signal(SIGTERM);
    EXPECT_EQ(other.Wait(20s), 0);
    // Nothing else broke: the first still toggles with its key.
    std::this_thread::sleep_for(600ms);
    const bool before = MainWindowVisible();
    Output("xdotool key ctrl+q");
    EXPECT_TRUE(Eventually([&] { return MainWindowVisible() != before; }));
    zv_->Signal(SIGTERM);
    EXPECT_EQ(zv_->Wait(20s), 0);
}

TEST_F(TrayTest, BundledPageBlinksAndShowsANoticeWhileHidden) {
    // The bundled page as shipped, with the test harness and a driver added.
    fs::remove_all(programDir_ / "viewer");
    InstallBundledPage(programDir_, "presence_driver.js", "<script>log('ready');</script>\n");
    StartZv();
    ASSERT_TRUE(HasLine("notice")) << Joined(Lines(testing::ReadFile(PageLog())));
    std::optional<Geometry> notice;
    ASSERT_TRUE(Eventually([&] { return (notice = NoticeGeometry()).has_value(); }));
    Output("xdotool mousemove " + std::to_string(notice->x + notice->width / 2) + " " +
           std::to_string(notice->y + notice->height / 2) + " click 1");
    ASSERT_TRUE(HasLine("letter")) << Joined(Lines(testing::ReadFile(PageLog())));
    EXPECT_TRUE(MainWindowVisible());
    // The new letter works at once; the old one no longer does.
    std::this_thread::sleep_for(600ms);
    Output("xdotool key ctrl+q");
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(MainWindowVisible());
    Output("xdotool key ctrl+w");
    EXPECT_TRUE(Eventually([] { return !MainWindowVisible(); }));
    EXPECT_EQ(PassedChecks(Lines(testing::ReadFile(PageLog()))), 7);
    zv_->Signal(SIGTERM);
    EXPECT_EQ(zv_->Wait(20s), 0);
}

}  // namespace
}  // namespace zv
