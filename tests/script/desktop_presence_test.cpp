// The tray object, the hotkey members and ShowPop against recording desktop services: the
// rules that turn the page's answers into a tip and a menu, what reaches the notification
// area, which hotkeys are grabbed and released, and what a notice carries.
#include <glib.h>

#include <map>

#include "host_info_fixture.h"
#include "platform/hotkeys.h"
#include "platform/popup_notice.h"
#include "platform/tray_icon.h"
#include "script/net_layer.h"
#include "script/sys_tray.h"
#include "script/tray_rules.h"
#include "script/window_control.h"

namespace zv::script {
namespace {

using Items = std::vector<std::string>;

// Flattens a menu into comparable strings: "text=command" for each entry and "-" for each
// separator.
Items Labels(const std::vector<platform::TrayMenuItem>& menu) {
    Items labels;
    for (const auto& item : menu) {
        labels.push_back(item.separator ? "-" : item.text + "=" + std::to_string(item.command));
    }
    return labels;
}

TEST(TrayRulesTest, MenuFromThePageAnswers) {
    const Variant none = Variant();
    // Each case maps the positions the page is asked about to its answers. Position 0 is the first
    // entry, 1 the second, 2 the third, and 4 the one after the separator. A string answer
    // replaces the label, with each {0} turned into the letter "W". An empty string deletes
    // entries 0 to 2 but leaves entry 4 with an empty label. Numbers, Booleans and an empty
    // Variant keep the default label.
    const struct {
        const char* name;
        std::map<int, Variant> answers;  // absent: the page lacks the function
        Items menu;
    } cases[] = {
        {"no function",
         {},
         {"设置面板=32774", "显示窗口=32768", "退出公司网=32775", "-", "退出voZida=32769"}},
        {"renamed, letter filled in",
         {{0, Variant::String("A")},
          {1, Variant::String("显示{0} {0}")},
          {2, Variant::String("C")},
          {4, Variant::String("E")}},
         {"A=32774", "显示W W=32768", "C=32775", "-", "E=32769"}},
        {"empty texts delete 0, 1, 2 but never 4",
         {{0, Variant::String("")},
          {1, Variant::String("")},
          {2, Variant::String("")},
          {4, Variant::String("")}},
         {"-", "=32769"}},
        {"only 2 deleted; numbers keep entries",
         {{0, Variant::Long(1)},
          {1, Variant::Boolean(true)},
          {2, Variant::String("")},
          {4, Variant::Long(7)}},
         {"设置面板=32774", "显示窗口=32768", "-", "退出voZida=32769"}},
        {"deleting 1 does not shift 0",
         {{0, Variant::String("zero")}, {1, Variant::String("")}, {2, none}},
         {"zero=32774", "退出公司网=32775", "-", "退出voZida=32769"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> asked;
        const auto menu = PrepareTrayMenu(
            [&](int position) -> PageAnswer {
                asked.push_back(position);
                auto it = c.answers.find(position);
                // A position with no entry in the table answers as if the page lacked the
                // function.
                return it == c.answers.end() ? PageAnswer() : PageAnswer(it->second);
            },
            "W");
        EXPECT_EQ(Labels(menu), c.menu);
        // In every case the page is asked in the order 4, 2, 1, 0, whatever it answers.
        EXPECT_EQ(asked, (std::vector<int>{4, 2, 1, 0}));
    }
}

TEST(TrayRulesTest, TipFromThePageAnswer) {
    // A string gives a tip with each {0} replaced by the letter and its markup left as is. Long 0
    // gives the default tip built with the letter. A Short, a Boolean, an empty Variant or no
    // answer gives an empty tip.
    const struct {
        PageAnswer answer;
        std::string tip;
    } cases[] = {
        {Variant::Long(0), "vozida 办公软件（快捷键:Ctrl+Q）"},
        {Variant::String("按 Ctrl+{0} 或 {0}"), "按 Ctrl+Q 或 Q"},
        {Variant::String("<b>&amp;</b>"), "<b>&amp;</b>"},
        {Variant::Short(1), ""},
        {Variant::Boolean(true), ""},
        {Variant(), ""},
        {std::nullopt, ""},  // no function, or it threw
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrayTipFromAnswer(c.answer, "Q"), c.tip);
    }
    // An empty letter falls back to "Q", while "Z" is used as given.
    EXPECT_EQ(TrayHotkeyLetter(""), "Q");
    EXPECT_EQ(TrayHotkeyLetter("Z"), "Z");
}

TEST(TrayRulesTest, TipsAreCutTo63Characters) {
    EXPECT_EQ(CutTrayTip(std::string(63, 'a')), std::string(63, 'a'));
    EXPECT_EQ(CutTrayTip(std::string(64, 'a')), std::string(63, 'a'));
    std::string wide;
    // "托" takes 3 bytes in UTF-8, so 70 of them are cut to the first 63 whole characters, which is
    // 189 bytes, rather than at byte 63.
    for (int i = 0; i < 70; ++i) {
        wide += "托";
    }
    EXPECT_EQ(CutTrayTip(wide), wide.substr(0, 63 * 3));  // whole characters only
}

TEST(TrayRulesTest, MenuCommandsPost) {
    // Of these commands, 32769 is the only one posted with wParam and lParam of 1. An unknown
    // command maps to 0.
    EXPECT_EQ(TrayMenuPost(32769).command, 6628);
    EXPECT_EQ(TrayMenuPost(32769).wParam, 1);
    EXPECT_EQ(TrayMenuPost(32769).lParam, 1);
    EXPECT_EQ(TrayMenuPost(32768).command, 6627);
    EXPECT_EQ(TrayMenuPost(32774).command, 6626);
    EXPECT_EQ(TrayMenuPost(32775).command, 6631);
    EXPECT_EQ(TrayMenuPost(0).command, 0);
}

// The notification area as the tray object sees it.
struct FakeIconState {
    // Shared by FakeTray and every FakeIcon it creates. Through it the test reads the tip and
    // frames the icon was given, counts live icons, fires the saved events, and makes creation
    // fail by clearing available.
    int created = 0;
    int alive = 0;
    std::string tip;
    std::vector<int> frames;
    platform::TrayIconEvents events;
    bool available = true;
};

class FakeIcon final : public platform::TrayIcon {
public:
    // alive goes up with each icon made and down with each one destroyed, so it shows whether the
    // tray currently holds an icon.
    explicit FakeIcon(FakeIconState& state) : state_(state) { ++state_.alive; }
    ~FakeIcon() override { --state_.alive; }
    void SetTip(std::string_view tip) override { state_.tip = tip; }
    void SetFrame(int frame) override { state_.frames.push_back(frame); }

private:
    FakeIconState& state_;
};

class FakeTray final : public platform::TrayIconService {
public:
    // Keeps the events the tray passed in, so the test can raise hovers, clicks and menu choices
    // as the desktop would. With available false it returns no icon.
    std::unique_ptr<platform::TrayIcon> Create(platform::TrayIconEvents events) override {
        if (!state.available) {
            return nullptr;
        }
        ++state.created;
        state.events = std::move(events);
        return std::make_unique<FakeIcon>(state);
    }
    FakeIconState state;
};

class FakeHotkeys final : public platform::HotkeyService {
public:
    // Logs "+id modifiers key" for each registration and "-id" for each release. refuse makes
    // registration fail, but the attempt is still logged.
    bool Register(int id, unsigned modifiers, unsigned key) override {
        log.push_back("+" + std::to_string(id) + " " + std::to_string(modifiers) + " " +
                      std::to_string(key));
        return !refuse;
    }
    bool Unregister(int id) override {
        log.push_back("-" + std::to_string(id));
        return true;
    }
    // Hotkey presses are never simulated here, so the handler is dropped.
    void SetHandler(std::function<void(int)>) override {}
    Items log;
    bool refuse = false;
};

class FakePopups final : public platform::PopupService {
public:
    // Records each notice, including its click callback, and reports it as shown.
    bool Show(platform::PopupNotice notice) override {
        shown.push_back(std::move(notice));
        return true;
    }
    std::vector<platform::PopupNotice> shown;
};

// A main window that records posts and answers i_EXE_GetTxt from a table.
class PageWindow final : public WindowControl {
public:
    void BringToFront() override {}
    void Hide() override {}
    void Maximize() override {}
    bool IsVisible() const override { return true; }
    // Routed through PostCommandWith with zeros, so every post is logged as "command wParam
    // lParam".
    void PostCommand(int command) override { PostCommandWith(command, 0, 0); }
    void QuitLoop(int) override {}
    void SetTitle(const std::string&) override {}
    void ApplyTrackingSizes() override {}
    void ResizeCentred(int, int) override {}
    void ScreenSize(int& width, int& height) const override { width = height = 0; }
    int32_t Handle() const override { return 1; }
    DispatchPtr LastFrame() const override { return nullptr; }
    void PostCommandWith(int command, intptr_t wParam, intptr_t lParam) override {
        posts.push_back(std::to_string(command) + " " + std::to_string(wParam) + " " +
                        std::to_string(lParam));
    }
    // With tip unset, or for any other name, the page acts as if it lacked the function. Otherwise
    // a call without arguments returns tip, and a call with arguments returns an empty Variant.
    std::optional<Variant> CallPageFunction(const std::string& name,
                                            std::vector<Variant> args) override {
        if (name != "i_EXE_GetTxt" || !tip) {
            return std::nullopt;
        }
        return args.empty() ? tip : std::optional<Variant>(Variant());
    }
    Items posts;
    std::optional<Variant> tip;
};

class PresenceTest : public HostInfoFixture {
protected:
    // Binding the window through SetZVStateData registers the default hotkeys, so every test
    // starts with them already in the log.
    PresenceTest() {
        state_.window = &window_;
        Call("SetZVStateData", {Variant::Long(registration_.handle()), Variant::Long(0)});
    }

    // GO with 1 returns the main window's tray object, and the same object on later calls.
    DispatchPtr Tray() { return Call("GO", {Variant::Long(1)}).ObjectValue(); }

    // Marks a failed call as a test failure and returns an empty Variant so the test can go on.
    Variant TrayCall(const std::string& name, InvokeKind kind, std::vector<Variant> args = {}) {
        InvokeResult r = Tray()->InvokeByName(name, kind, std::move(args));
        EXPECT_TRUE(r.ok()) << name;
        return r.ok() ? r.value() : Variant();
    }

    // Runs the main loop until `done` holds or `limitMs` passes; the milliseconds it took.
    template <class F>
    static gint64 SpinUntil(F done, int limitMs) {
        // Polls the default context with 1 ms sleeps. The elapsed time is returned even when the
        // limit ends the wait.
        const gint64 start = g_get_monotonic_time();
        while (!done() && g_get_monotonic_time() - start < limitMs * 1000) {
            g_main_context_iteration(nullptr, FALSE);
            g_usleep(1000);
        }
        return (g_get_monotonic_time() - start) / 1000;
    }

    // Members are destroyed in reverse order, so each fake outlives the ScopedService that
    // installs it, and state_ outlives its registration.
    FakeTray tray_;
    FakeHotkeys hotkeys_;
    FakePopups popups_;
    platform::ScopedService<platform::TrayIconService> trayScope_{tray_};
    platform::ScopedService<platform::HotkeyService> hotkeyScope_{hotkeys_};
    platform::ScopedService<platform::PopupService> popupScope_{popups_};
    PageWindow window_;
    AppState state_;
    AppStateRegistration registration_{state_};
};

TEST_F(PresenceTest, TrayCreationFollowsTheSettings) {
    const struct {
        const char* hide;
        bool visible;
    } cases[] = {{"", true}, {"0", true}, {"1", false}, {"-1", false}, {"yes", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hide);
        options_.WriteText("dll", "ishidetray", c.hide);
        // Dropping the tray makes the next Tray() build a new one that reads ishidetray afresh:
        // "1" and "-1" hide it, while "", "0" and "yes" leave it shown.
        state_.tray.reset();
        EXPECT_EQ(TrayCall("Visible", InvokeKind::Get), Variant::Boolean(c.visible));
        EXPECT_EQ(tray_.state.alive, c.visible ? 1 : 0);
        // The tip text keeps its default whether or not an icon exists.
        EXPECT_EQ(TrayCall("TipText", InvokeKind::Get), Variant::String("vozida 办公软件"));
    }
    EXPECT_EQ(Tray(), Tray());  // one tray per main window
}

TEST_F(PresenceTest, TrayIconTipMenuAndClicks) {
    options_.WriteText("dll", "HotKey", "K");
    ASSERT_TRUE(Tray());
    ASSERT_EQ(tray_.state.alive, 1);
    EXPECT_EQ(tray_.state.tip, "vozida 办公软件");

    // An 80-character tip reaches the icon cut to 63 characters, but TipText reads back the full
    // text.
    TrayCall("TipText", InvokeKind::Put, {Variant::String(std::string(80, 'x'))});
    EXPECT_EQ(tray_.state.tip, std::string(63, 'x'));
    EXPECT_EQ(TrayCall("TipText", InvokeKind::Get), Variant::String(std::string(80, 'x')));

    // Hovering asks the page; a page without the function leaves the tip empty.
    EXPECT_EQ(tray_.state.events.refreshTip(), "");
    // Once the page answers, {0} becomes the HotKey letter "K", and the answer also becomes the
    // TipText value.
    window_.tip = Variant::String("按 Ctrl+{0}");
    EXPECT_EQ(tray_.state.events.refreshTip(), "按 Ctrl+K");
    EXPECT_EQ(TrayCall("TipText", InvokeKind::Get), Variant::String("按 Ctrl+K"));

    // Activation and the four known commands each post, in order. The unknown 4711 posts nothing,
    // so six events give five posts.
    tray_.state.events.activate();
    for (int command : {32769, 32768, 32774, 32775, 4711}) {
        tray_.state.events.chosen(command);
    }
    EXPECT_EQ(window_.posts, (Items{"6627 0 0", "6628 1 1", "6627 0 0", "6626 0 0", "6631 0 0"}));
    // The page's answers here leave all four entries and the separator in place.
    EXPECT_EQ(tray_.state.events.prepareMenu().size(), 5u);

    // Hiding destroys the icon, and showing makes a new one.
    TrayCall("Visible", InvokeKind::Put, {Variant::Boolean(false)});
    EXPECT_EQ(tray_.state.alive, 0);
    EXPECT_EQ(TrayCall("Visible", InvokeKind::Get), Variant::Boolean(false));
    TrayCall("Visible", InvokeKind::Put, {Variant::Boolean(true)});
    EXPECT_EQ(tray_.state.alive, 1);
}

TEST_F(PresenceTest, NoNotificationAreaLeavesTheTrayInvisible) {
    // With the notification area unavailable, Visible reads false even after being set to true,
    // yet isTimer still keeps its value.
    tray_.state.available = false;
    TrayCall("Visible", InvokeKind::Put, {Variant::Boolean(true)});
    EXPECT_EQ(TrayCall("Visible", InvokeKind::Get), Variant::Boolean(false));
    TrayCall("isTimer", InvokeKind::Put, {Variant::Boolean(true)});
    EXPECT_EQ(TrayCall("isTimer", InvokeKind::Get), Variant::Boolean(true));
}

TEST_F(PresenceTest, BlinkingCyclesFourFramesWithOneTimer) {
    ASSERT_TRUE(Tray());
    TrayCall("isTimer", InvokeKind::Put, {Variant::Boolean(true)});
    TrayCall("isTimer", InvokeKind::Put, {Variant::Boolean(true)});  // still one timer
    // frames records each SetFrame call in order. The animation advances through 0 to 3 and wraps
    // back to 0.
    auto& frames = tray_.state.frames;
    const gint64 took = SpinUntil([&] { return frames.size() >= 5; }, 5000);
    // One timer at 250 ms: the fifth frame comes no sooner than a second later.
    EXPECT_GE(took, 1000 - 30);
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 0}));
    // Hidden and shown again: the blinking resumes.
    TrayCall("Visible", InvokeKind::Put, {Variant::Boolean(false)});
    TrayCall("Visible", InvokeKind::Put, {Variant::Boolean(true)});
    // The wait stops at the first frame after the icon is shown again, so exactly one frame is
    // seen.
    frames.clear();
    SpinUntil([&] { return !frames.empty(); }, 5000);
    EXPECT_EQ(frames.size(), 1u);
    // Off: back to the normal icon, and no more frames.
    TrayCall("isTimer", InvokeKind::Put, {Variant::Boolean(false)});
    EXPECT_EQ(frames.back(), 0);
    frames.clear();
    // Waiting 300 ms, longer than one 250 ms step, would catch any timer still running.
    SpinUntil([] { return false; }, 300);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(TrayCall("isTimer", InvokeKind::Get), Variant::Boolean(false));
}

TEST_F(PresenceTest, HotkeysFromTheSettingsAtBinding) {
    // The defaults: Ctrl 2 + "Q", Super 8 and Ctrl+Alt 3 + "S", Ctrl+Alt + "B".
    EXPECT_EQ(hotkeys_.log, (Items{"+40962 2 81", "+40963 8 83", "+40964 3 83", "+40965 3 66"}));
    hotkeys_.log.clear();
    options_.WriteText("dll", "HotKey", "W");
    options_.WriteText("dll", "HotKeyWB", "9");
    // Rebinding registers all four hotkeys again from the settings, with no releases logged first.
    // "W" gives 87 and "9" gives 57.
    Call("SetZVStateData", {Variant::Long(registration_.handle()), Variant::Long(0)});
    // "S" stays the screen letter's default.
    EXPECT_EQ(hotkeys_.log, (Items{"+40962 2 87", "+40963 8 83", "+40964 3 83", "+40965 3 57"}));
}

TEST_F(PresenceTest, HotkeyMembers) {
    const Variant missing = Variant::Missing();
    // Each member is called with (key, old). A string old, including the empty one given to
    // SetHotKeyWB, is released before the new key is registered. A missing or numeric old releases
    // nothing, and an empty key only releases. When registration is refused, SetHotKey answers
    // false, but SetHotKeyCScreen and SetHotKeyWB still answer true. SetHotKeyCScreen handles both
    // of its ids, 40963 and 40964. "é" registers as code 233.
    const struct {
        const char* member;
        Variant key;
        Variant old;
        bool refuse;
        bool result;
        Items log;
    } cases[] = {
        {"SetHotKey", Variant::String("E"), missing, false, true, {"+40962 2 69"}},
        {"SetHotKey",
         Variant::String("E"),
         Variant::String("Q"),
         false,
         true,
         {"-40962", "+40962 2 69"}},
        {"SetHotKey", Variant::String(""), Variant::String("Q"), false, true, {"-40962"}},
        {"SetHotKey", Variant::String(""), missing, false, true, {}},
        {"SetHotKey", Variant::String("E"), Variant::Long(1), true, false, {"+40962 2 69"}},
        {"SetHotKey", Variant::String("é"), missing, false, true, {"+40962 2 233"}},
        {"SetHotKeyCScreen",
         Variant::String("X"),
         Variant::String("S"),
         true,
         true,
         {"-40963", "-40964", "+40963 8 88", "+40964 3 88"}},
        {"SetHotKeyCScreen", Variant::String(""), missing, false, true, {}},
        {"SetHotKeyWB",
         Variant::String("V"),
         Variant::String(""),
         true,
         true,
         {"-40965", "+40965 3 86"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.key.Describe() + " " + c.old.Describe());
        hotkeys_.log.clear();
        hotkeys_.refuse = c.refuse;
        EXPECT_EQ(Call(c.member, {c.key, c.old}), Variant::Boolean(c.result));
        EXPECT_EQ(hotkeys_.log, c.log);
    }
    // Without a main window nothing is registered and the answer is false.
    state_.window = nullptr;
    hotkeys_.log.clear();
    for (const char* member : {"SetHotKey", "SetHotKeyCScreen", "SetHotKeyWB"}) {
        EXPECT_EQ(Call(member, {Variant::String("E"), missing}), Variant::Boolean(false));
    }
    EXPECT_TRUE(hotkeys_.log.empty());
}

TEST_F(PresenceTest, ShowPop) {
    // A CNetLayer bound to the same app state, so its ShowPop reaches the recording popup service
    // and this window.
    auto net = std::make_shared<CNetLayer>(options_);
    net->BindAppState(registration_.handle());
    auto pop = [&](std::vector<Variant> args) {
        InvokeResult r = net->InvokeByName("ShowPop", InvokeKind::Method, std::move(args));
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.value(), Variant::Boolean(false));
    };
    const Variant missing = Variant::Missing();
    // The first, third, fourth and fifth arguments set the background, the text, the link or
    // callback, and the seconds. Each call answers false.
    pop({Variant::Long(3), Variant::String("x"), Variant::String("文字"), Variant::String(""),
         Variant::Long(5)});
    pop({Variant::Long(4), Variant::String(""), Variant::String("t"), missing, missing});
    pop({Variant::Long(300), Variant::String(""), Variant::String("t"), missing,
         Variant::String("9")});
    pop({Variant::Long(3), Variant::String(""), Variant::String("link"),
         Variant::String("http://127.0.0.1/x"), Variant::Int(2)});
    ASSERT_EQ(popups_.shown.size(), 4u);
    // Background 3 and 4 become 217 and 216, while 300 passes through unchanged. Seconds are taken
    // from a number, and a missing or string value gives 7.
    const struct {
        int background;
        std::string text;
        int seconds;
    } expected[] = {{217, "文字", 5}, {216, "t", 7}, {300, "t", 7}, {217, "link", 2}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(popups_.shown[i].background, expected[i].background);
        EXPECT_EQ(popups_.shown[i].text, expected[i].text);
        EXPECT_EQ(popups_.shown[i].seconds, expected[i].seconds);
    }

    // A function object becomes the click callback and shows nothing; a click without a link
    // brings the window with that callback.
    DispatchPtr callback = Tray();
    pop({Variant::Long(0), Variant::String(""), Variant::String(""), Variant::Object(callback),
         missing});
    EXPECT_EQ(popups_.shown.size(), 4u);
    EXPECT_EQ(state_.clickCallback, callback);
    // The first notice was shown before the callback was set, yet its click posts that callback,
    // so the callback is read at click time. Its pointer is carried in lParam.
    popups_.shown[0].click();
    EXPECT_EQ(window_.posts,
              Items{"6627 1 " + std::to_string(reinterpret_cast<intptr_t>(callback.get()))});

    // A link opens with the desktop's handler.
    popups_.shown[3].click();
    ASSERT_EQ(runner_.runs().size(), 1u);
    EXPECT_EQ(runner_.runs()[0].file, "http://127.0.0.1/x");
    EXPECT_EQ(runner_.runs()[0].verb, "open");
}

}  // namespace
}  // namespace zv::script
