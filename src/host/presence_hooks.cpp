/*
 * Connects hotkey presses to actions. One id toggles the main window through a posted command,
 * others start a companion program from the program folder, and the installed hook unregisters
 * every id in script::hotkey::kAll.
 */
#include "host/presence_hooks.h"

#include "platform/file_system.h"
#include "platform/hotkeys.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "script/companion_programs.h"
#include "script/hotkey_ids.h"

namespace zv::host {
namespace {

// Starts a companion program beside zv with "-o", not waited for; nothing when it is missing.
void StartCompanion(std::string_view name) {
    const std::string program = platform::ProgramDirectory() + std::string(name);
    // A missing companion file is skipped without a message.
    if (!platform::IsRegularFile(program)) {
        return;
    }
    platform::RunRequest request;
    request.file = program;
    request.parameters = "-o";
    platform::RunProgram(request);
}

void OnHotkey(int id) {
    switch (id) {
        case script::hotkey::kToggleWindow:
            // With no current window the toggle press is dropped; the command is posted rather
            // than run inside this handler.
            if (MainWindow* window = MainWindow::Current()) {
                window->PostCommand(kCommandShowOrToggle);
            }
            break;
        case script::hotkey::kScreenToolWin:
        case script::hotkey::kScreenToolCtrlAlt:
            StartCompanion(script::companion::kScreenTool);
            break;
        case script::hotkey::kWebTool:
            StartCompanion(script::companion::kWebTool);
            break;
        default:
            break;
    }
}

}  // namespace

void InstallPresenceHooks(MainWindowHooks& hooks) {
    // The handler is a plain function, so it reaches the window only through MainWindow::Current.
    platform::Hotkeys().SetHandler(&OnHotkey);
    hooks.unregisterHotkeys = [](MainWindow&) {
        for (int id : script::hotkey::kAll) {
            platform::Hotkeys().Unregister(id);
        }
    };
}

}  // namespace zv::host
