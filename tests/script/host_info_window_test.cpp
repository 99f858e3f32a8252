// IHostInfo's window members, against a fake window control.
#include "host_info_fixture.h"
#include "script/app_state.h"
#include "script/window_control.h"
#include "script/xml_object.h"

namespace zv::script {
namespace {

using Calls = std::vector<std::string>;

// Records what the members ask of the window.
class FakeWindow final : public WindowControl {
public:
    void BringToFront() override { calls.push_back("front"); }
    void Hide() override { calls.push_back("hide"); }
    void Maximize() override { calls.push_back("maximize"); }
    bool IsVisible() const override { return visible; }
    // Commands are logged as numbers, so the tests can see how ActiveWindow maps its argument.
    void PostCommand(int command) override { calls.push_back("post " + std::to_string(command)); }
    void QuitLoop(int exitCode) override { calls.push_back("quit " + std::to_string(exitCode)); }
    void SetTitle(const std::string& title) override { calls.push_back("title " + title); }
    void ApplyTrackingSizes() override { calls.push_back("apply"); }
    void ResizeCentred(int width, int height) override {
        calls.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
    }
    void ScreenSize(int& width, int& height) const override {
        // This 1920x1080 size is what SetMaxMinWidthHeight reports for a maximum given as -1.
        width = 1920;
        height = 1080;
    }
    // ActiveWindow acts on a second argument only when it equals this handle, and GetExeState 5
    // returns it.
    int32_t Handle() const override { return 4242; }
    DispatchPtr LastFrame() const override { return frame; }

    std::vector<std::string> calls;
    bool visible = true;
    DispatchPtr frame;
};

class HostInfoWindowTest : public HostInfoFixture {
protected:
    // state_ is declared after window_, so pointing it at window_ and binding the registration
    // here is done with every member already built.
    HostInfoWindowTest() {
        state_.window = &window_;
        Call("SetZVStateData", {Variant::Long(registration_.handle()), Variant::Long(0)});
    }
    // The calls made since the last look.
    std::vector<std::string> Taken() { return std::exchange(window_.calls, {}); }

    FakeWindow window_;
    AppState state_;
    AppStateRegistration registration_{state_};
};

TEST_F(HostInfoWindowTest, ActiveWindowCommands) {
    // By the table: no argument or 0 raises the window, 1 hides it, any other VT_I4 posts itself
    // plus 1024 (5602 gives 6626, and -1 gives 1023), and a lone text quits with 1; a text with
    // this window's handle picks exit, show or hide.
    const struct {
        std::vector<Variant> args;
        Calls calls;
    } cases[] = {
        {{}, {"front"}},
        {{Variant::Long(0)}, {"front"}},
        {{Variant::Int(1)}, {"hide"}},
        {{Variant::Long(5602)}, {"post 6626"}},  // runs i_TrayMenu_0() in the window
        {{Variant::Long(-1)}, {"post 1023"}},
        {{Variant::Short(1)}, {}},  // only VT_I4 and VT_INT are numbers here
        {{Variant::String("anything")}, {"quit 1"}},
        {{Variant::String("exit"), Variant::Long(4242)}, {"post 16"}},
        {{Variant::String("show"), Variant::Long(4242)}, {"front", "maximize"}},
        {{Variant::String("hide"), Variant::Int(4242)}, {"hide"}},
        {{Variant::String("other"), Variant::Long(4242)}, {}},
        {{Variant::String("exit"), Variant::Long(77)}, {}},  // not our window
        {{Variant::String("exit"), Variant::String("4242")}, {}},
        {{Variant::Boolean(true)}, {}},
    };
    for (const auto& c : cases) {
        // The trace names the first argument, so a failing case can be told apart.
        SCOPED_TRACE(c.args.empty() ? "none" : c.args[0].Describe());
        Call("ActiveWindow", c.args);
        // Taken also empties calls, so each case is judged on its own calls.
        EXPECT_EQ(Taken(), c.calls);
    }
}

TEST_F(HostInfoWindowTest, SetMaxMinWidthHeight) {
    // Sends four Longs and returns the text answer, which reads "minW,minH,maxW,maxH".
    auto set = [&](int a, int b, int c, int d) {
        return Call("SetMaxMinWidthHeight",
                    {Variant::Long(a), Variant::Long(b), Variant::Long(c), Variant::Long(d)})
            .TextValue();
    };
    // Both minimums at -1 keep the stored 662 and 490, the maximums become 800 and 600, and
    // because both minimums were -1 the window is resized to the new maximums.
    EXPECT_EQ(set(-1, -1, 800, 600), "662,490,800,600");
    EXPECT_EQ(Taken(), (Calls{"apply", "resize 800x600"}));

    // Maximums at -1 take the screen size; ApplyTrackingSizes runs on every call, with or without
    // other changes.
    EXPECT_EQ(set(700, 500, -1, -1), "700,500,1920,1080");
    EXPECT_EQ(Taken(), Calls{"apply"});
    EXPECT_EQ(state_.minTrackWidth, 700);
    EXPECT_EQ(state_.maxTrackHeight, 1080);

    // Zero and other negatives keep the stored values.
    EXPECT_EQ(set(0, -5, 0, -2), "700,500,1920,1080");
    EXPECT_EQ(Taken(), Calls{"apply"});

    // All four at -1 with a visible window also maximize it.
    EXPECT_EQ(set(-1, -1, -1, -1), "700,500,1920,1080");
    EXPECT_EQ(Taken(), (Calls{"apply", "maximize"}));
    window_.visible = false;
    set(-1, -1, -1, -1);
    // The same call on a hidden window only applies the sizes.
    EXPECT_EQ(Taken(), Calls{"apply"});
    // One minimum -1 only: no move.
    set(-1, 400, 900, 700);
    EXPECT_EQ(Taken(), Calls{"apply"});
}

TEST_F(HostInfoWindowTest, TitleStateAndLastFrame) {
    EXPECT_EQ(Call("SetWindowTitle", {Variant::String("泽维 [x]")}), Variant::Boolean(true));
    EXPECT_EQ(Taken(), Calls{"title 泽维 [x]"});
    // Only a text sets the title; a number or no argument answers false and leaves the window
    // untouched.
    EXPECT_EQ(Call("SetWindowTitle", {Variant::Long(1)}), Variant::Boolean(false));
    EXPECT_EQ(Call("SetWindowTitle"), Variant::Boolean(false));
    EXPECT_TRUE(Taken().empty());

    const struct {
        bool active, minimized, hidden;
        Variant state4;
    } flags[] = {
        {true, false, false, Variant::Short(-1)},
        {true, true, false, Variant::Short(0)},
        {true, false, true, Variant::Short(0)},
        {false, false, false, Variant::Short(0)},
    };
    // Types 1 to 3 return the stored flags as Booleans, while type 4 gives Short(-1) only when the
    // state is active and neither minimized nor hidden, and Short(0) otherwise.
    for (const auto& f : flags) {
        state_.active = f.active;
        state_.minimized = f.minimized;
        state_.hidden = f.hidden;
        EXPECT_EQ(Call("GetExeState", {Variant::Long(1)}), Variant::Boolean(f.active));
        EXPECT_EQ(Call("GetExeState", {Variant::Long(2)}), Variant::Boolean(f.minimized));
        EXPECT_EQ(Call("GetExeState", {Variant::Long(3)}), Variant::Boolean(f.hidden));
        EXPECT_EQ(Call("GetExeState", {Variant::Long(4)}), f.state4);
    }
    EXPECT_EQ(Call("GetExeState", {Variant::Long(5)}), Variant::Long(4242));
    // A type past 5 answers the empty value.
    EXPECT_TRUE(Call("GetExeState", {Variant::Long(6)}).IsEmpty());

    EXPECT_EQ(Call("GetLastFrame"), Variant::Object(nullptr));
    window_.frame = std::make_shared<CXML>();
    // GetLastFrame passes on whatever the window reports, null included.
    EXPECT_EQ(Call("GetLastFrame"), Variant::Object(window_.frame));
}

TEST_F(HostInfoWindowTest, WithoutAppStateNothingHappens) {
    // This host never gets SetZVStateData, so it has no app state and reaches neither state_ nor
    // window_.
    auto unbound = std::make_shared<CHostInfo>(options_);
    auto call = [&](const std::string& name, std::vector<Variant> args) {
        return unbound->InvokeByName(name, InvokeKind::Method, std::move(args)).value();
    };
    window_.frame = std::make_shared<CXML>();
    call("ActiveWindow", {Variant::Long(0)});
    call("ActiveWindow", {Variant::String("x")});
    EXPECT_EQ(call("SetMaxMinWidthHeight",
                   {Variant::Long(-1), Variant::Long(-1), Variant::Long(800), Variant::Long(600)}),
              Variant::String(""));
    EXPECT_EQ(call("SetWindowTitle", {Variant::String("t")}), Variant::Boolean(false));
    // Unbound, GetExeState answers Long(0), where a bound host answers a Boolean.
    EXPECT_EQ(call("GetExeState", {Variant::Long(1)}), Variant::Long(0));
    EXPECT_EQ(call("GetLastFrame", {}), Variant::Object(nullptr));
    EXPECT_TRUE(Taken().empty());
    // state_ keeps the 662 it started with, because no size call reached it.
    EXPECT_EQ(state_.maxTrackWidth, 662);
}

}  // namespace
}  // namespace zv::script
