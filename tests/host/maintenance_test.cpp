/*
 * Runs the maintenance switches against a temporary home and checks what they leave behind: the
 * autorun entry, browser and firewall settings, and the registration of the right-menu module and
 * the office controls. A recording firewall is installed as the service for each test, so port and
 * program rules are captured rather than applied. Every message box is recorded and must carry the
 * caption "提示". Tests compare the ordered list of texts, and a silent success adds no entry.
 */
#include "host/maintenance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/autorun.h"
#include "platform/firewall.h"
#include "platform/registry.h"
#include "settings/fts_option.h"
#include "testing/recording_message_box.h"
#include "testing/temp_dir.h"

namespace zv::host {
namespace {

// Every request is recorded and reported as successful, so RegisterRightMenu's result depends only
// on the module file.
class RecordingFirewall final : public platform::FirewallService {
public:
    bool OpenTcpPort(int port, const std::string& name) override {
        ports.emplace_back(port, name);
        return true;
    }
    bool AllowProgram(const std::string& path, const std::string& name) override {
        programs.emplace_back(path, name);
        return true;
    }
    std::vector<std::pair<int, std::string>> ports;
    std::vector<std::pair<std::string, std::string>> programs;
};

// firewallScope_ is declared after firewall_, so it is built after it and torn down before it. The
// recording firewall is the active service for the fixture's whole life.
class MaintenanceTest : public ::testing::Test {
protected:
    MaintenanceTest()
        : firewallScope_(firewall_),
          options_(settings::Environment{programDir() + "zv", home_.home() + "/.config",
                                         home_.home() + "/Downloads/", 13}) {}

    // The program sits directly in the temporary root, so module and control files are copied into
    // programDir() to lie beside it.
    std::string programDir() const { return home_.root() + "/"; }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& shown : messages_.shown()) {
            EXPECT_EQ(shown.caption, "提示");
            texts.push_back(shown.text);
        }
        return texts;
    }

    testing::TempHome home_;
    testing::RecordingMessageBox messages_;
    RecordingFirewall firewall_;
    platform::ScopedService<platform::FirewallService> firewallScope_;
    settings::CFtsOption options_;
};

// Autorun stores "<program> -h" and writes a desktop entry under the home's autostart folder. A
// second run finds the same command differing only in case and leaves the entry unwritten, but it
// still shows the success text; that is why the success text appears twice.
TEST_F(MaintenanceTest, AutorunWritesOnceAndNoAutorunRemoves) {
    RunMaintenanceSwitch(MaintenanceSwitch::Autorun, options_);
    EXPECT_EQ(platform::autorun::Read(kAutorunName), programDir() + "zv -h");
    const std::string entry = home_.home() + "/.config/autostart/泽维办公.desktop";
    ASSERT_TRUE(std::filesystem::exists(entry));

    // The same command in another case counts as already written: the file stays untouched.
    ASSERT_TRUE(platform::autorun::Write(kAutorunName, programDir() + "ZV -H"));
    // An unchanged modification time proves the entry file was not rewritten.
    const auto before = std::filesystem::last_write_time(entry);
    RunMaintenanceSwitch(MaintenanceSwitch::Autorun, options_);
    EXPECT_EQ(std::filesystem::last_write_time(entry), before);
    EXPECT_EQ(platform::autorun::Read(kAutorunName), programDir() + "ZV -H");

    RunMaintenanceSwitch(MaintenanceSwitch::NoAutorun, options_);
    EXPECT_FALSE(platform::autorun::Read(kAutorunName));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"设置自动启动成功", "设置自动启动成功",
                                                 "取消了泽维自动启动"}));
}

TEST_F(MaintenanceTest, RightMenuOpensPortsAndRegistersTheModule) {
    const char* key = "Software\\Microsoft\\Internet Explorer\\Main";
    // With no module present the result is ModuleMissing, yet the browser value, seven port rules
    // (8689 to 8694, then 8685) and the program rule named "ZV" are still set. A direct call shows
    // no message: only the two switch runs below add texts.
    EXPECT_EQ(RegisterRightMenu(options_), RightMenuResult::ModuleMissing);
    EXPECT_EQ(platform::registry::GetText(platform::RegistryRoot::CurrentUser, key,
                                          "Display Inline Images"),
              "yes");
    const std::vector<std::pair<int, std::string>> ports = {
        {8689, "zv port1"}, {8690, "zv port2"}, {8691, "zv port3"}, {8692, "zv port4"},
        {8693, "zv port5"}, {8694, "zv port6"}, {8685, "zv port7"}};
    EXPECT_EQ(firewall_.ports, ports);
    ASSERT_EQ(firewall_.programs.size(), 1u);
    EXPECT_EQ(firewall_.programs[0], std::make_pair(programDir() + "zv", std::string("ZV")));

    // An existing browser value is left alone.
    platform::registry::SetValue(platform::RegistryRoot::CurrentUser, key, "Display Inline Images",
                                 std::string("no"));
    std::filesystem::copy_file(ZV_COM_SUCCEEDS, programDir() + kShellExtensionFile);
    // A module built to succeed gives Registered, and the value already set to "no" is kept.
    EXPECT_EQ(RegisterRightMenu(options_), RightMenuResult::Registered);
    EXPECT_EQ(platform::registry::GetText(platform::RegistryRoot::CurrentUser, key,
                                          "Display Inline Images"),
              "no");

    // A file that is not a library yields kSetupFailureText. A folder at the module's path is
    // treated as missing and yields the download text instead.
    testing::WriteFile(programDir() + kShellExtensionFile, "not a library");
    RunMaintenanceSwitch(MaintenanceSwitch::RightMenu, options_);
    std::filesystem::remove(programDir() + kShellExtensionFile);
    mkdir((programDir() + kShellExtensionFile).c_str(), 0755);  // a folder is no module
    RunMaintenanceSwitch(MaintenanceSwitch::RightMenu, options_);
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{
                  kSetupFailureText,
                  "右键支持文件不存在,请下载重新安装: https://download.zv-office.example/"}));
}

TEST_F(MaintenanceTest, OfficeControls) {
    // Office6 has no control file, so its text names the missing path.
    RunMaintenanceSwitch(MaintenanceSwitch::Office6, options_);
    std::filesystem::copy_file(ZV_COM_SUCCEEDS, programDir() + "WebOffice7.ocx");
    // A working control under the Office7 switch reports success with a text.
    RunMaintenanceSwitch(MaintenanceSwitch::Office7, options_);
    testing::WriteFile(programDir() + "WebOffice7n.ocx", "broken");
    RunMaintenanceSwitch(MaintenanceSwitch::Office7n, options_);
    // No office suite in the registry: the 7n control is chosen, and it is broken.
    RunMaintenanceSwitch(MaintenanceSwitch::OfficeOcx, options_);
    // With a newer office suite the 7 control is chosen; success is silent.
    platform::registry::CreateKey(platform::RegistryRoot::CurrentUser,
                                  "SOFTWARE/Microsoft/Office/14.0/Excel/InstallRoot/");
    // With an Office 14.0 Excel InstallRoot key present, OfficeOcx chooses the 7 control and
    // succeeds without a message. That is why four texts are expected, not five.
    RunMaintenanceSwitch(MaintenanceSwitch::OfficeOcx, options_);
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{
                  "控件文件丢失,请下载重新安装: https://download.zv-office.example/\n" +
                      programDir() + "WebOffice6.ocx",
                  "成功打开了1.7版本[重启后生效]\n完美支持 wps,较好支持 office 全系包括绿色版 "
                  "[但少量特殊office功能不支持]",
                  kSetupFailureText,
                  kSetupFailureText,
              }));
}

}  // namespace
}  // namespace zv::host
