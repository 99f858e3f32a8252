// IHostInfo's hand-over of the other objects, and the app state handles behind it.
#include "script/host_info.h"

#include <gtest/gtest.h>

#include "script/app_state.h"
#include "script/class_table.h"
#include "script/net_layer.h"
#include "script/not_built.h"
#include "script/sys_tray.h"
#include "testing/recording_message_box.h"
#include "testing/temp_dir.h"

namespace zv::script {
namespace {

class HostInfoTest : public ::testing::Test {
protected:
    HostInfoTest()
        : options_(settings::Environment{home_.root() + "/zv", home_.home() + "/.config",
                                         home_.home() + "/Downloads/", 13}),
          host_(std::make_shared<CHostInfo>(options_)) {}

    // What the main window does with the page's external object.
    void Bind(AppStateHandle handle) {
        ASSERT_TRUE(host_
                        ->InvokeByName("SetZVStateData", InvokeKind::Method,
                                       {Variant::Long(handle), Variant::Long(0)})
                        .ok());
    }
    Variant GO(Variant t) {
        InvokeResult r = host_->InvokeByName("GO", InvokeKind::Method, {std::move(t)});
        EXPECT_TRUE(r.ok());
        return r.value();
    }

    testing::TempHome home_;
    testing::RecordingMessageBox messages_;
    settings::CFtsOption options_;
    std::shared_ptr<CHostInfo> host_;
};

TEST_F(HostInfoTest, GoHandsOutTheObjects) {
    AppState state;
    AppStateRegistration registration(state);
    Bind(registration.handle());
    EXPECT_EQ(host_->appState(), registration.handle());

    // 1: one tray object per app state, bound to it and kept there.
    Variant tray = GO(Variant::Long(1));
    ASSERT_EQ(tray.type(), VT_DISPATCH);
    ASSERT_TRUE(tray.ObjectValue());
    EXPECT_EQ(tray.ObjectValue()->InterfaceName(), "IYSysTray");
    EXPECT_EQ(GO(Variant::Long(1)), tray);
    EXPECT_EQ(GO(Variant::Short(1)), tray);
    EXPECT_EQ(state.tray, tray.ObjectValue());
    EXPECT_EQ(std::static_pointer_cast<CYSysTray>(state.tray)->appState(), registration.handle());

    // 2: a new file and transfer object each time, bound to the app state.
    Variant net = GO(Variant::Long(2));
    ASSERT_TRUE(net.ObjectValue());
    EXPECT_EQ(net.ObjectValue()->InterfaceName(), "INetLayer");
    EXPECT_NE(GO(Variant::Long(2)), net);
    EXPECT_EQ(std::static_pointer_cast<CNetLayer>(net.ObjectValue())->appState(),
              registration.handle());

    // 3 and 5: new request and XML objects.
    EXPECT_EQ(GO(Variant::Long(3)).ObjectValue()->InterfaceName(), "IYXmlHttp");
    EXPECT_EQ(GO(Variant::Long(5)).ObjectValue()->InterfaceName(), "IXML");
    EXPECT_NE(GO(Variant::Long(5)), GO(Variant::Long(5)));

    // Anything else: null, without an error.
    for (int t : {0, 4, 6, -1}) {
        Variant none = GO(Variant::Long(t));
        EXPECT_EQ(none.type(), VT_DISPATCH) << t;
        EXPECT_FALSE(none.ObjectValue()) << t;
    }
    EXPECT_EQ(host_->InvokeByName("GO", InvokeKind::Method, {Variant::String("x")}).error().code,
              DISP_E_TYPEMISMATCH);
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(HostInfoTest, WithoutAppStateThereIsNoTray) {
    EXPECT_FALSE(GO(Variant::Long(1)).ObjectValue());
    EXPECT_TRUE(GO(Variant::Long(2)).ObjectValue());

    // A zero handle binds nothing; a forgotten app state is found no more.
    Bind(0);
    EXPECT_EQ(host_->appState(), 0);
    AppStateHandle gone = 0;
    {
        AppState state;
        AppStateRegistration registration(state);
        gone = registration.handle();
        Bind(gone);
        EXPECT_TRUE(GO(Variant::Long(1)).ObjectValue());
    }
    EXPECT_EQ(FindAppState(gone), nullptr);
    EXPECT_FALSE(GO(Variant::Long(1)).ObjectValue());
}

TEST_F(HostInfoTest, TrayTakesItsAppStateThroughSetExeStateData) {
    DispatchPtr tray = CreateObject("zv2.YSysTray");
    ASSERT_TRUE(
        tray->InvokeByName("SetExeStateData", InvokeKind::Method, {Variant::Long(17)}).ok());
    EXPECT_EQ(std::static_pointer_cast<CYSysTray>(tray)->appState(), 17);
}

TEST_F(HostInfoTest, VersionNumbers) {
    EXPECT_EQ(host_->InvokeByName("fVer", InvokeKind::Get, {}).value(), Variant::Float(2.0f));
    DispatchPtr connection = CreateObject("zv2.Connection");
    EXPECT_EQ(connection->InvokeByName("fVer", InvokeKind::Get, {}).value(), Variant::Float(2.0f));
    EXPECT_TRUE(connection->InvokeByName("ErrorStr", InvokeKind::Get, {}).value().IsEmpty());
}

// A member whose behaviour is missing says so on the debug output, once per call, and gives the
// empty value; a page sees the same value it will see from an empty-by-design member.
TEST(NotBuiltYetTest, NamesTheMemberAndAnswersEmpty) {
    ::testing::internal::CaptureStderr();
    const Variant first = NotBuiltYet("INetLayer.OpenDialog");
    const Variant second = NotBuiltYet("IYSysTray.Visible (get)");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[zv] INetLayer.OpenDialog: not built yet\n"
              "[zv] IYSysTray.Visible (get): not built yet\n");
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_TRUE(second.IsEmpty());
}

TEST_F(HostInfoTest, ScriptsCreateClassesByProgId) {
    EXPECT_EQ(CreateObject("zv2.XML")->InterfaceName(), "IXML");
    EXPECT_EQ(CreateObject("ZV2.xml.1")->InterfaceName(), "IXML");
    EXPECT_EQ(CreateObject("{80305809-019b-4bd6-8d22-f63dec5820b6}")->InterfaceName(), "IXML");
    EXPECT_FALSE(CreateObject("zv2.XML.2"));
    EXPECT_FALSE(CreateObject("Scripting.FileSystemObject"));
    // A script's HostInfo has no app state.
    auto made = std::static_pointer_cast<CHostInfo>(CreateObject("zv2.HostInfo"));
    EXPECT_EQ(made->appState(), 0);
}

}  // namespace
}  // namespace zv::script
