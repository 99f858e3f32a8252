// The pipe members of the host object through dispatch: MenuXml, GetMenuConfig, StartBroad's
// argument rules, RegRightMenu, and INetLayer.CheckRightMenu.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/registry.h"
#include "script/host_info.h"
#include "script/net_layer.h"
#include "testing/recording_message_box.h"
#include "testing/recording_runner.h"
#include "testing/temp_dir.h"

namespace zv::script {
namespace {

// Members are built in declaration order, so home_ exists before options_ reads its paths, and
// options_ exists before host_ is made from it; reordering the fields would use them unbuilt.
// messages_ is alive for the whole test, so the host's message boxes land in it.
class HostInfoPipeTest : public ::testing::Test {
protected:
    // The program path is home_.root() + "/prog/zv", so the program's folder is "prog" under the
    // temporary root; the RegRightMenu test puts the installer there.
    HostInfoPipeTest()
        : options_(settings::Environment{home_.root() + "/prog/zv", home_.home() + "/.config",
                                         home_.home() + "/Downloads/", 13}),
          host_(std::make_shared<CHostInfo>(options_)) {}

    // Works on any dispatch object, the host or a CNetLayer. A failed call records a non-fatal
    // failure naming the member, and the test goes on.
    Variant Call(const DispatchPtr& object, const std::string& name, InvokeKind kind,
                 std::vector<Variant> args = {}) {
        InvokeResult r = object->InvokeByName(name, kind, std::move(args));
        EXPECT_TRUE(r.ok()) << name;
        return r.value();
    }
    // Members are called as methods by default; property reads and writes pass InvokeKind::Get or
    // InvokeKind::Put.
    Variant Host(const std::string& name, std::vector<Variant> args = {},
                 InvokeKind kind = InvokeKind::Method) {
        return Call(host_, name, kind, std::move(args));
    }

    testing::TempHome home_;
    testing::RecordingMessageBox messages_;
    settings::CFtsOption options_;
    std::shared_ptr<CHostInfo> host_;
};

TEST_F(HostInfoPipeTest, MenuXmlIsACopy) {
    // A new host answers an empty string, not an empty variant.
    EXPECT_EQ(Host("MenuXml", {}, InvokeKind::Get), Variant::String(""));
    Host("MenuXml", {Variant::String("<m n='发送'/>")}, InvokeKind::Put);
    EXPECT_EQ(Host("MenuXml", {}, InvokeKind::Get), Variant::String("<m n='发送'/>"));
    // The text put through dispatch is the same text the host's menu state holds.
    EXPECT_EQ(host_->menuState()->MenuXml(), "<m n='发送'/>");
    // A number is taken as its text, as any BSTR parameter.
    Host("MenuXml", {Variant::Long(5)}, InvokeKind::Put);
    EXPECT_EQ(Host("MenuXml", {}, InvokeKind::Get), Variant::String("5"));
}

TEST_F(HostInfoPipeTest, GetMenuConfigByExactName) {
    const char* const names[] = {"isGeren",   "isBumen",  "isGongshi", "isQunfa",
                                 "isTongshi", "isGuilei", "isTaobao",  "isConfirem"};
    // A new record: every flag the unsigned 0, the byte 0.
    for (const char* name : names) {
        // A known flag name answers a ULong, while MaxsubEachMenu answers a Byte.
        EXPECT_EQ(Host("GetMenuConfig", {Variant::String(name)}), Variant::ULong(0)) << name;
    }
    EXPECT_EQ(Host("GetMenuConfig", {Variant::String("MaxsubEachMenu")}), Variant::Byte(0));

    pipe::MenuConfig config;
    config.menuFlags = 0xA5;  // bits 0, 2, 5, 7
    config.maxSubEachMenu = 9;
    host_->menuState()->SetConfig(config);
    // Names map to bits in array order. For bit 5, (0xA5 >> 5) & 1 = 5 & 1 = 1, so isGuilei reads
    // 1. For bit 1, 0xA5 >> 1 = 0x52, and 0x52 & 1 = 0, so isBumen reads 0.
    for (uint32_t bit = 0; bit < 8; ++bit) {
        EXPECT_EQ(Host("GetMenuConfig", {Variant::String(names[bit])}),
                  Variant::ULong((0xA5u >> bit) & 1u))
            << names[bit];
    }
    EXPECT_EQ(Host("GetMenuConfig", {Variant::String("MaxsubEachMenu")}), Variant::Byte(9));
    // Names are compared exactly.
    for (const char* other : {"isconfirem", "ISGEREN", "maxSubEachMenu", "", "isGeren "}) {
        // An unmatched name answers a Short 0. That is a different variant from the ULong 0 a
        // known but unset flag gives, so the result shows whether the name matched.
        EXPECT_EQ(Host("GetMenuConfig", {Variant::String(other)}), Variant::Short(0)) << other;
    }
}

TEST_F(HostInfoPipeTest, StartBroadActsOnNumbersOnly) {
    // 10 and non-numbers start nothing; non-numbers report that nothing was done.
    EXPECT_EQ(Host("StartBroad", {Variant::Long(10)}), Variant::Long(1));
    EXPECT_EQ(Host("StartBroad", {Variant::Double(10.0)}), Variant::Long(1));
    EXPECT_EQ(Host("StartBroad", {Variant::String("1")}), Variant::Long(0));
    EXPECT_EQ(Host("StartBroad", {Variant::Boolean(true)}), Variant::Long(0));
    EXPECT_EQ(Host("StartBroad", {}), Variant::Long(0));
    // Opening the menu pipe fails, so none of the calls above left a server running.
    pipe::YPipe client;
    EXPECT_FALSE(client.Open(options_.pipeMenu));
    // Stopping with nothing running still succeeds, since Host expects every call to be ok.
    Host("StopBroad");  // nothing to stop

    // A Short counts as a number: 1 answers 1. StopBroad is then called twice, and the second stop
    // must succeed too.
    EXPECT_EQ(Host("StartBroad", {Variant::Short(1)}), Variant::Long(1));
    Host("StopBroad");
    Host("StopBroad");
}

TEST_F(HostInfoPipeTest, RegRightMenuRunsTheInstallerBesideTheProgram) {
    // Absent: the user is told, nothing runs.
    {
        // The runner's canned reply pairs a start result with an exit code, as the loop below
        // shows. The installer file does not exist yet, so the runner must record no run.
        testing::RecordingRunner runner({true, 1});
        EXPECT_EQ(Host("RegRightMenu", {Variant::Boolean(true)}), Variant::Boolean(false));
        EXPECT_TRUE(runner.runs().empty());
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].text, "修复模块缺失,建议使用泽维助手下载缺失模块");
        EXPECT_EQ(messages_.shown()[0].caption, "提示");
    }
    // The installer is looked up beside the program, in the "prog" folder, so that folder is made
    // and the file written there.
    mkdir((home_.root() + "/prog").c_str(), 0700);
    testing::WriteFile(home_.root() + "/prog/vizezarar", "#!/bin/sh\n");
    // Exit code 1 is the only one that yields true; 0 and 2 both yield false. Each run is hidden,
    // waited for, has the parameters " -r" and an empty verb.
    for (const auto& [exitCode, expected] : {std::pair{1, true}, {0, false}, {2, false}}) {
        testing::RecordingRunner runner({true, exitCode});
        EXPECT_EQ(Host("RegRightMenu", {}), Variant::Boolean(expected)) << exitCode;
        ASSERT_EQ(runner.runs().size(), 1u);
        const platform::RunRequest run = runner.runs()[0];
        EXPECT_EQ(run.file, home_.root() + "/prog/vizezarar");
        EXPECT_EQ(run.parameters, " -r");
        EXPECT_EQ(run.showCommand, platform::kShowHide);
        EXPECT_TRUE(run.wait);
        EXPECT_EQ(run.verb, "");
    }
    // A launch that fails yields false and shows no message; the count stays at the one box from
    // the missing-installer case.
    testing::RecordingRunner failing({false, -1});
    EXPECT_EQ(Host("RegRightMenu", {}), Variant::Boolean(false));
    EXPECT_EQ(messages_.shown().size(), 1u);
}

// CheckRightMenu reads the class key's default value under ClassesRoot. It answers false when the
// key is absent, when only ThreadingModel is set, or when the named module file does not exist.
// Once the file exists it answers the path as a string. An extra argument such as "x" changes
// nothing.
TEST_F(HostInfoPipeTest, CheckRightMenuReadsTheClassEntry) {
    auto net = std::make_shared<CNetLayer>(options_);
    const std::string key = "CLSID\\{F23B895E-0943-4F2F-A597-00F94096115F}\\InprocServer32";
    const std::string module = home_.root() + "/zv2.so";
    using platform::RegistryRoot;
    EXPECT_EQ(Call(net, "CheckRightMenu", InvokeKind::Method), Variant::Boolean(false));
    ASSERT_TRUE(platform::registry::SetValue(RegistryRoot::ClassesRoot, key, "ThreadingModel",
                                             std::string("Apartment")));
    EXPECT_EQ(Call(net, "CheckRightMenu", InvokeKind::Method, {Variant::String("x")}),
              Variant::Boolean(false));  // key without its default value
    ASSERT_TRUE(platform::registry::SetValue(RegistryRoot::ClassesRoot, key, "", module));
    EXPECT_EQ(Call(net, "CheckRightMenu", InvokeKind::Method),
              Variant::Boolean(false));  // registered, but the module file is gone
    testing::WriteFile(module, "module");
    EXPECT_EQ(Call(net, "CheckRightMenu", InvokeKind::Method), Variant::String(module));
}

}  // namespace
}  // namespace zv::script
