// INetLayer as the page uses it: settings through SetConfig, GetConfig and SavePath, and the
// members that answer with constants.
#include "script/net_layer.h"

#include <gtest/gtest.h>

#include "testing/recording_message_box.h"
#include "testing/temp_dir.h"

namespace zv::script {
namespace {

using testing::ReadFile;

// The fixture matches the system tests, with the program folder at root "/zv". messages_ is
// declared before options_ and net_, so it exists while they are built and used.
class NetLayerTest : public ::testing::Test {
protected:
    NetLayerTest()
        : options_(settings::Environment{home_.root() + "/zv", home_.home() + "/.config",
                                         home_.home() + "/Downloads/", 13}),
          net_(std::make_shared<CNetLayer>(options_)) {}

    // Unlike the system tests, Call returns the raw InvokeResult, so a test can check ok() itself.
    InvokeResult Call(const char* name, std::vector<Variant> args) {
        return net_->InvokeByName(name, InvokeKind::Method, std::move(args));
    }
    // With std::nullopt only the name is passed, which is the read-only, one-argument form of
    // SetConfig.
    Variant SetConfig(const char* name, std::optional<Variant> value) {
        std::vector<Variant> args{Variant::String(name)};
        if (value) {
            args.push_back(*value);
        }
        InvokeResult r = Call("SetConfig", std::move(args));
        EXPECT_TRUE(r.ok()) << name;
        return r.value();
    }
    Variant GetConfig(const char* name) {
        return Call("GetConfig", {Variant::String(name)}).value();
    }
    // The file is read back from disk, so each check sees what was actually saved, not only the
    // in-memory field.
    std::string SettingsFile() const { return ReadFile(options_.settingsFile); }

    testing::TempHome home_;
    testing::RecordingMessageBox messages_;
    settings::CFtsOption options_;
    DispatchPtr net_;
};

// Each case writes through a member pointer into CFtsOption. isMoreSaveDir lands in autorecv.
// sPort and cPort both land in port, but they are saved as clientport and serverport. For example,
// String "3" stores 3, returns Long 3 and writes "DirTimeType=3".
TEST_F(NetLayerTest, NamedSettingsChangeTheFieldAndAreSaved) {
    struct Case {
        const char* name;
        Variant value;
        Variant result;  // what SetConfig hands back
        int settings::CFtsOption::*field;
        int stored;
        const char* line;  // as the settings file then has it
    };
    const Case cases[] = {
        {"DirTimeType", Variant::String("3"), Variant::Long(3), &settings::CFtsOption::DirTimeType,
         3, "DirTimeType=3"},
        {"DirTimeType", Variant::Short(2), Variant::Long(2), &settings::CFtsOption::DirTimeType, 2,
         "DirTimeType=2"},
        {"isMoreSaveDir", Variant::Long(0), Variant::Long(0), &settings::CFtsOption::autorecv, 0,
         "autorecv=0"},
        {"isAnswer", Variant::Boolean(false), Variant::Boolean(false),
         &settings::CFtsOption::isAnswer, 0, "isAnswer=0"},
        {"sPort", Variant::Long(9100), Variant::Long(9100), &settings::CFtsOption::port, 9100,
         "clientport=9100"},
        {"cPort", Variant::Int(9200), Variant::Int(9200), &settings::CFtsOption::port, 9200,
         "serverport=9200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value.Describe());
        EXPECT_EQ(SetConfig(c.name, c.value), c.result);
        EXPECT_EQ(options_.*c.field, c.stored);
        EXPECT_NE(SettingsFile().find(c.line), std::string::npos) << SettingsFile();
        // GetConfig answers a named setting as a Long, even one set with a Boolean.
        EXPECT_EQ(GetConfig(c.name), Variant::Long(c.stored));
    }
}

// Without a value, SetConfig returns the current setting: 8686 for sPort, 1 for isMoreSaveDir. It
// answers empty for an unnamed key, and the file stays byte for byte the same.
TEST_F(NetLayerTest, OmittedValueOnlyReadsANamedSetting) {
    std::string before = SettingsFile();
    EXPECT_EQ(SetConfig("sPort", std::nullopt), Variant::Long(8686));
    EXPECT_EQ(SetConfig("isMoreSaveDir", std::nullopt), Variant::Long(1));
    EXPECT_EQ(SetConfig("Free", std::nullopt), Variant());
    EXPECT_EQ(SettingsFile(), before);
}

// Names other than the settings are stored as text in the "dll" section. Boolean true is written
// as "-1".
TEST_F(NetLayerTest, OtherNamesAreFreeTextValuesUnderDll) {
    EXPECT_EQ(SetConfig("Answered", Variant::Boolean(true)), Variant());
    EXPECT_EQ(options_.ReadText("dll", "Answered"), "-1");
    EXPECT_EQ(GetConfig("Answered"), Variant::String("-1"));

    struct Case {
        Variant value;
        const char* stored;
    };
    const Case cases[] = {
        {Variant::String("五 a=b"), "五 a=b"},
        {Variant::Short(-3), "-3"},
        {Variant::Long(42), "42"},
        {Variant::Boolean(false), "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.Describe());
        EXPECT_EQ(SetConfig("Free", c.value), Variant());
        EXPECT_EQ(GetConfig("Free"), Variant::String(c.stored));
    }
    // Other types write nothing.
    for (const Variant& v : {Variant::Double(2.5), Variant::Null(), Variant()}) {
        EXPECT_EQ(SetConfig("Free", v), Variant());
        // "0" is left over from the Boolean false case, which shows these types write nothing.
        EXPECT_EQ(GetConfig("Free"), Variant::String("0"));
    }
    EXPECT_EQ(GetConfig("NeverSet"), Variant::String(""));
    // Names are compared exactly: this one is a free value, not the setting.
    EXPECT_EQ(SetConfig("dirtimetype", Variant::String("3")), Variant());
    EXPECT_EQ(options_.DirTimeType, 0);
    EXPECT_EQ(GetConfig("dirtimetype"), Variant::String("3"));
}

// The save folder always comes back with one trailing slash; Put appends it to a folder given
// without one.
TEST_F(NetLayerTest, SavePathGetsAndPutsTheSaveFolderWithItsSlash) {
    InvokeResult got = net_->InvokeByName("SavePath", InvokeKind::Get, {});
    EXPECT_EQ(got.value(), Variant::String(home_.home() + "/Downloads/"));

    std::string folder = home_.home() + "/received";
    ASSERT_TRUE(net_->InvokeByName("SavePath", InvokeKind::Put, {Variant::String(folder)}).ok());
    EXPECT_EQ(options_.saveDirectory, folder + "/");
    // The line must end right after the slash, so no second slash or other text follows it.
    EXPECT_NE(SettingsFile().find("savedir=" + folder + "/\n"), std::string::npos);
    EXPECT_EQ(net_->InvokeByName("SavePath", InvokeKind::Get, {}).value(),
              Variant::String(folder + "/"));

    // An empty text changes nothing.
    ASSERT_TRUE(net_->InvokeByName("SavePath", InvokeKind::Put, {Variant::String("")}).ok());
    EXPECT_EQ(options_.saveDirectory, folder + "/");
}

// Ver and sVer are constant text. NULL_TestServer answers 1 whatever its arguments or their count.
// NULL_Test answers 0.
TEST_F(NetLayerTest, ConstantAndEmptyMembers) {
    EXPECT_EQ(net_->InvokeByName("Ver", InvokeKind::Get, {}).value(), Variant::String("2.0"));
    EXPECT_EQ(net_->InvokeByName("sVer", InvokeKind::Get, {}).value(), Variant::String("2.0"));
    EXPECT_EQ(Call("NULL_TestServer", {Variant::String("10.0.0.1")}).value(), Variant::Long(1));
    EXPECT_EQ(
        Call("NULL_TestServer", {Variant::String(""), Variant::Null(), Variant::Long(-1)}).value(),
        Variant::Long(1));
    const Variant text = Variant::String("x");
    EXPECT_EQ(Call("NULL_Test", {text, text, text, text}).value(), Variant::Long(0));
    // These give no value at all, even on a first run.
    ASSERT_EQ(options_.firstRun, 1);
    struct Case {
        const char* name;
        InvokeKind kind;
        std::vector<Variant> args;
    };
    const Case empty[] = {
        {"isFirstRun", InvokeKind::Method, {}},
        {"HostName", InvokeKind::Get, {}},
        {"HostName", InvokeKind::Put, {Variant::String("x")}},
        {"NULL_Guid", InvokeKind::Get, {}},
        {"NULL_Guid", InvokeKind::Put, {Variant::String("x")}},
        {"NULL_Read", InvokeKind::Method, {Variant::String("http://127.0.0.1/")}},
        {"StopClient", InvokeKind::Method, {}},
        {"ClearNotifier", InvokeKind::Method, {}},
    };
    for (const Case& c : empty) {
        InvokeResult r = net_->InvokeByName(c.name, c.kind, c.args);
        ASSERT_TRUE(r.ok()) << c.name;
        EXPECT_TRUE(r.value().IsEmpty()) << c.name;
    }
}

}  // namespace
}  // namespace zv::script
