/*
 * Carries out the maintenance switches: RunMaintenanceSwitch maps each switch to a job and reports
 * its outcome in a message box under one caption. The office switches register a control file from
 * the program directory as a COM library, either a fixed one or one picked from registry keys. The
 * right-menu job opens firewall ports, allows the program, sets a browser value and registers the
 * shell extension; the autorun jobs write or remove the autorun entry built from the settings.
 */
#include "host/maintenance.h"

#include "base/product.h"
#include "base/strings.h"
#include "platform/autorun.h"
#include "platform/com_registration.h"
#include "platform/file_system.h"
#include "platform/firewall.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "settings/autorun_command.h"
#include "settings/fts_option.h"

namespace zv::host {
namespace {

// Caption of every message this file shows.
constexpr const char* kCaption = "提示";

void Tell(const std::string& text) {
    platform::ShowMessage(text, kCaption);
}

// The download address, a line break, then the missing path.
std::string MissingFileText(const std::string& path) {
    return "控件文件丢失,请下载重新安装: " + std::string(base::kProductDownloadAddress) + "\n" +
           path;
}

// A control file, named relative to the program directory, and the text shown once it registers.
struct OfficeControl {
    const char* file;
    const char* successText;
};

constexpr OfficeControl kOffice6{
    "WebOffice6.ocx",
    "成功打开了1.6版本 ，office老版专用控件 [重启后生效]\n完美支持 office2003,office 2007,不支持 "
    "wps 以及office 绿色版,"};
constexpr OfficeControl kOffice7{
    "WebOffice7.ocx",
    "成功打开了1.7版本[重启后生效]\n完美支持 wps,较好支持 office 全系包括绿色版 "
    "[但少量特殊office功能不支持]"};
constexpr OfficeControl kOffice7n{
    "WebOffice7n.ocx",
    "成功打开了1.7n版本控件 [重启后生效]\n支持最新的wps2013版 [但少量特殊office功能不支持]"};

enum class ControlOutcome { Registered, Failed, Missing };

ControlOutcome RegisterControl(const settings::CFtsOption& options, const OfficeControl& control) {
    const std::string path = options.programDirectory + control.file;
    // Only a missing file is reported as such; any other kind of entry goes on to registration.
    if (platform::GetFileKind(path) == platform::FileKind::Missing) {
        return ControlOutcome::Missing;
    }
    return platform::RegisterComLibrary(path) ? ControlOutcome::Registered : ControlOutcome::Failed;
}

void RunOfficeSwitch(const settings::CFtsOption& options, const OfficeControl& control,
                     bool silentSuccess) {
    // silentSuccess hides only the success message; failures and missing files are still reported.
    switch (RegisterControl(options, control)) {
        case ControlOutcome::Registered:
            if (!silentSuccess) {
                Tell(control.successText);
            }
            break;
        case ControlOutcome::Failed:
            Tell(kSetupFailureText);
            break;
        case ControlOutcome::Missing:
            Tell(MissingFileText(options.programDirectory + control.file));
            break;
    }
}

// Picks the control that suits the office suites found in the registry. The key texts are used
// as written, forward slashes included.
const OfficeControl& ChooseOfficeControl() {
    using platform::RegistryRoot;
    const auto present = [](RegistryRoot root, const char* key) {
        return platform::registry::KeyExists(root, key);
    };
    const bool old =
        present(RegistryRoot::CurrentUser, "SOFTWARE/Microsoft/Office/11.0/Excel/InstallRoot/") ||
        present(RegistryRoot::CurrentUser, "SOFTWARE/Microsoft/Office/12.0/Excel/InstallRoot/");
    const bool recent =
        present(RegistryRoot::CurrentUser, "SOFTWARE/Microsoft/Office/13.0/Excel/InstallRoot/") ||
        present(RegistryRoot::CurrentUser, "SOFTWARE/Microsoft/Office/14.0/Excel/InstallRoot/");
    const bool wps = present(RegistryRoot::LocalMachine, "SOFTWARE/Kingsoft/Office/6.0/common/");
    if (!wps) {
        // Without the LocalMachine key, the 13.0/14.0 keys choose kOffice7, else the 11.0/12.0
        // keys kOffice6, else kOffice7n. With it, kOffice7 only when none of the four CurrentUser
        // keys exists, otherwise kOffice7n; e.g. an 11.0 key plus the LocalMachine key give
        // kOffice7n.
        return recent ? kOffice7 : old ? kOffice6 : kOffice7n;
    }
    return !old && !recent ? kOffice7 : kOffice7n;
}

}  // namespace

RightMenuResult RegisterRightMenu(const settings::CFtsOption& options) {
    platform::FirewallService& firewall = platform::Firewall();
    // Opens ports 8689 through 8694 named "zv port1" to "zv port6", then 8685 as "zv port7";
    // results are not checked.
    for (int i = 0; i < 6; ++i) {
        firewall.OpenTcpPort(8689 + i, "zv port" + std::to_string(i + 1));
    }
    firewall.OpenTcpPort(8685, "zv port7");
    firewall.AllowProgram(options.programPath, "ZV");

    const char* browserKey = "Software\\Microsoft\\Internet Explorer\\Main";
    // The value is written only when absent, so an existing setting is kept whatever it holds.
    if (!platform::registry::GetValue(platform::RegistryRoot::CurrentUser, browserKey,
                                      "Display Inline Images")) {
        platform::registry::SetValue(platform::RegistryRoot::CurrentUser, browserKey,
                                     "Display Inline Images", std::string("yes"));
    }

    const std::string module = options.programDirectory + kShellExtensionFile;
    // The firewall and registry steps above run even when the module is missing; a directory at
    // that path counts as missing.
    if (!platform::IsRegularFile(module)) {
        return RightMenuResult::ModuleMissing;
    }
    return platform::RegisterComLibrary(module) ? RightMenuResult::Registered
                                                : RightMenuResult::Failed;
}

bool WriteAutorun(const settings::CFtsOption& options) {
    const std::string command = settings::AutorunCommand(options);
    const std::optional<std::string> existing = platform::autorun::Read(kAutorunName);
    // An entry equal to the command ignoring case counts as written, so nothing is rewritten and
    // true is returned.
    if (existing && base::EqualsIgnoreCase(*existing, command)) {
        return true;
    }
    return platform::autorun::Write(kAutorunName, command);
}

bool RemoveAutorun() {
    return platform::autorun::Remove(kAutorunName);
}

void RunMaintenanceSwitch(MaintenanceSwitch which, const settings::CFtsOption& options) {
    switch (which) {
        case MaintenanceSwitch::RightMenu:
            switch (RegisterRightMenu(options)) {
                case RightMenuResult::Registered:
                    Tell("成功开通资源管理器的右键支持,以及修复开通了防火墙");
                    break;
                case RightMenuResult::Failed:
                    Tell(kSetupFailureText);
                    break;
                case RightMenuResult::ModuleMissing:
                    Tell("右键支持文件不存在,请下载重新安装: " +
                         std::string(base::kProductDownloadAddress));
                    break;
            }
            break;
        case MaintenanceSwitch::Office6:
            RunOfficeSwitch(options, kOffice6, false);
            break;
        case MaintenanceSwitch::Office7:
            RunOfficeSwitch(options, kOffice7, false);
            break;
        case MaintenanceSwitch::Office7n:
            RunOfficeSwitch(options, kOffice7n, false);
            break;
        case MaintenanceSwitch::OfficeOcx:
            // The automatically chosen control is registered without a success message.
            RunOfficeSwitch(options, ChooseOfficeControl(), true);
            break;
        case MaintenanceSwitch::Autorun:
            Tell(WriteAutorun(options) ? "设置自动启动成功" : kSetupFailureText);
            break;
        case MaintenanceSwitch::SetAutorun:
            // SetAutorun shows nothing and ignores both results.
            WriteAutorun(options);
            RegisterRightMenu(options);
            break;
        case MaintenanceSwitch::NoAutorun:
            Tell(RemoveAutorun() ? "取消了泽维自动启动" : kSetupFailureText);
            break;
    }
}

}  // namespace zv::host
