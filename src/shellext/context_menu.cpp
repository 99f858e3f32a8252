/*
 * Runs the file manager's send menu for one selection. Initialize stores the selection and clears
 * the old menu. Query asks the program for its menu description and builds entries with BuildMenu.
 * Invoke maps a chosen command offset back to uninstalling the module or to sending the selected
 * paths over the send pipe, starting the program when the pipe does not answer. Invoke reads
 * menu_, so it depends on the last Query.
 */
#include "shellext/context_menu.h"

#include "base/encoding.h"
#include "pipe/y_pipe.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "shellext/menu_source.h"

namespace zv::shellext {
namespace {

constexpr const char* kConfirmCaption = "确认发送";
constexpr const char* kConfirmSend =
    "您确定发送这些文件吗? \n\n为避免错发,请您再次核对一下\n\n确认无误,请点确定按钮！";
constexpr const char* kConfirmUninstall =
    "这个是控制vozida右键菜单的文件,您确定要卸载并删除这个文件吗? "
    "\n\n为避免错发,请您再次核对一下\n\n确认无误,请点确定按钮！";
constexpr const char* kUnsendableText = "以下文件的名称无法发送, 请改名后再发送:\n";

// How many times the resend after starting the program tries, in fives (see SendPipeMessage).
constexpr int kResendAfterStart = 50;

bool Confirmed(const char* text) {
    return platform::ShowMessage(text, kConfirmCaption, platform::MessageButtons::OkCancel) ==
           platform::kIdOk;
}

}  // namespace

bool PathSurvivesSending(const std::string& path) {
    if (path.find_first_of("|\r\n") != std::string::npos || !base::IsValidUtf8(path)) {
        return false;
    }
    // The path must come back byte for byte after going to GB18030 and back. Invalid UTF-8 is
    // rejected before that conversion is tried.
    return base::Gb18030ToUtf8(base::Utf8ToGb18030(path)) == path;
}

void ContextMenu::Initialize(std::vector<SelectedItem> items) {
    selection_ = Selection(std::move(items));
    menu_ = {};
}

const BuiltMenu& ContextMenu::Query() {
    menu_ = {};
    // Without a selection no pipe request is made and the menu stays empty.
    if (!selection_.IsHeld()) {
        return menu_;
    }
    // The installer is looked up on every Query, so the uninstall entry follows the file's current
    // presence.
    const ModuleFiles module{.modulePath = context_.modulePath,
                             .uninstallerPresent = platform::IsRegularFile(
                                 context_.moduleDirectory + std::string(kInstaller))};
    menu_ = BuildMenu(FetchMenu(context_.menuPipe), selection_, module);
    return menu_;
}

void ContextMenu::Uninstall() {
    if (!Confirmed(kConfirmUninstall)) {
        return;
    }
    platform::RunRequest request;
    request.file = context_.moduleDirectory + kInstaller;
    // The module path is quoted so that a path holding spaces reaches the installer as one
    // argument.
    request.parameters = "-df \"" + context_.modulePath + "\"";
    platform::RunProgram(request);
}

void ContextMenu::Invoke(uint32_t offset) {
    // Offset 0 means there is no uninstall entry. That is sound because BuildMenu always gives the
    // uninstall entry an offset of 1 or more.
    if (menu_.uninstallOffset != 0 && menu_.uninstallOffset == offset) {
        Uninstall();
        return;
    }
    const auto code = menu_.commandCodes.find(offset);
    // An offset without a code, such as offset 0 of the default entry, or a code of 0 sends
    // 90000000.
    const uint32_t command = code == menu_.commandCodes.end() || code->second == 0
                                 ? kDefaultCommand
                                 : static_cast<uint32_t>(code->second);
    // The confirmation comes before any path is checked; Cancel sends nothing and reports nothing.
    if (menu_.confirmSend && !Confirmed(kConfirmSend)) {
        return;
    }
    std::string text;
    std::string unsendable;
    // The sent text is each good path followed by "|", for example "/a/x|/b/y|".
    for (const SelectedItem& item : selection_.Items()) {
        if (PathSurvivesSending(item.path)) {
            text += item.path + "|";
        } else {
            unsendable += item.path + "\n";
        }
    }
    // Bad paths are reported, yet the good ones are still sent.
    if (!unsendable.empty()) {
        platform::ShowMessage(kUnsendableText + unsendable, "提示");
    }
    if (text.empty()) {
        return;
    }
    // A successful first attempt ends here; only a failed one goes on to start the program.
    if (pipe::SendPipeMessage(text, 0, command, context_.sendPipe)) {
        return;
    }
    // The program does not run: start it from the module's folder and resend in the
    // background until its pipe answers.
    platform::RunRequest request;
    request.file = context_.moduleDirectory + kMainProgram;
    // When the program cannot be started, nothing is sent and nothing is shown.
    if (!platform::RunProgram(request).started) {
        return;
    }
    pipe::SendPipeMessage(text, kResendAfterStart, command, context_.sendPipe);
}

}  // namespace zv::shellext
