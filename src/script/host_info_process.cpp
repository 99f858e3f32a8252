// IHostInfo: starting other programs and the start-at-login entry.
#include <optional>

#include "base/strings.h"
#include "platform/autorun.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "script/companion_programs.h"
#include "script/host_info.h"
#include "settings/autorun_command.h"

namespace zv::script {
namespace {

// The start-at-login entry the page controls.
constexpr const char* kAutorunName = "vozida";
constexpr std::string_view kModuleMissingText = "功能模块缺失,建议使用泽维助手下载缺失模块";
constexpr std::string_view kNoticeCaption = "提示";

// The value of a VT_I4 argument, 0 for anything else.
int32_t LongOrZero(const Variant& value) {
    return value.type() == VT_I4 ? static_cast<int32_t>(value.IntegerValue()) : 0;
}

bool IsRegularFile(const std::string& path) {
    return platform::IsRegularFile(path);
}

// When the entry could not be changed: the installer beside the program does it (shown, waited
// for); without it the user is told the module is missing.
void AutorunFallback(const std::string& programDirectory, const char* argument) {
    const std::string installer = programDirectory + std::string(companion::kInstaller);
    if (!IsRegularFile(installer)) {
        platform::ShowMessage(kModuleMissingText, kNoticeCaption);
        return;
    }
    platform::RunRequest request;
    request.file = installer;
    request.parameters = argument;
    request.showCommand = platform::kShowNormal;
    request.wait = true;
    platform::RunProgram(request);
}

}  // namespace

// Starts a program: vCmd (a text) is its argument string; flag (VT_I4) bit 0 shows it
// maximized instead of hidden, bit 1 waits for its end, bit 2 starts it elevated. Waited for,
// the result is its exit code; otherwise (or when it could not start) nothing.
Variant CHostInfo::RunProcess(const CallArgs& args) {
    const int32_t flag = LongOrZero(args[1]);
    platform::RunRequest request;
    request.file = args.Text(0);
    if (args[2].IsText()) {
        request.parameters = args[2].TextValue();
    }
    request.showCommand = (flag & 1) ? platform::kShowMaximized : platform::kShowHide;
    request.wait = (flag & 2) != 0;
    if (flag & 4) {
        request.verb = "runas";
    }
    const platform::RunResult result = platform::RunProgram(request);
    if (request.wait && result.started) {
        return Variant::Long(result.exitCode);
    }
    return {};
}

// Opening a page in a window of its own is not offered: does nothing.
Variant CHostInfo::OpenWindow(const CallArgs&) {
    return {};
}

// An empty _f asks whether the PDF viewer is installed. Otherwise starts the viewer on _f,
// read-only unless v2 (VT_I4) has bit 3 and without printing unless it has bit 4; true when it
// started, false when it is missing.
Variant CHostInfo::OpenPdf(const CallArgs& args) {
    const std::string viewer = options_.programDirectory + std::string(companion::kPdfViewer);
    const bool present = IsRegularFile(viewer);
    const std::string& file = args.Text(0);
    if (file.empty() || !present) {
        return Variant::Boolean(present);
    }
    const int32_t options = LongOrZero(args[1]);
    platform::RunRequest request;
    request.file = viewer;
    request.parameters = "-QRBnoopen";
    if (!(options & 8)) {
        request.parameters += " -QRBreadonly";
    }
    if (!(options & 16)) {
        request.parameters += " -QRBnoprint";
    }
    request.parameters += " -QRBtitle \"pdf view\" \"" + file + "\"";
    request.showCommand = platform::kShowNormal;
    return Variant::Boolean(platform::RunProgram(request).started);
}

// The start-at-login entry "vozida" (program path and " -h"). v1 VT_BOOL true writes it, false
// removes it; when that fails the installer beside the program is asked to do it. Result: for
// true whether the entry now starts with the command, for false whether it is gone, for any
// other v1 whether it is there. v2 is not used.
Variant CHostInfo::SetAutoRun(const CallArgs& args) {
    const std::string command = settings::AutorunCommand(options_);
    const Variant& v1 = args[0];
    if (v1.type() != VT_BOOL) {
        return Variant::Boolean(platform::autorun::Read(kAutorunName).has_value());
    }
    if (v1.IntegerValue() != 0) {
        const std::optional<std::string> existing = platform::autorun::Read(kAutorunName);
        const bool same = existing && base::EqualsIgnoreCase(*existing, command);
        if (!same && !platform::autorun::Write(kAutorunName, command)) {
            AutorunFallback(options_.programDirectory, "-aa");
        }
        const std::optional<std::string> now = platform::autorun::Read(kAutorunName);
        return Variant::Boolean(
            now &&
            base::EqualsIgnoreCase(std::string_view(*now).substr(0, command.size()), command));
    }
    if (!platform::autorun::Remove(kAutorunName)) {
        AutorunFallback(options_.programDirectory, "-ad");
    }
    return Variant::Boolean(!platform::autorun::Read(kAutorunName).has_value());
}

}  // namespace zv::script
