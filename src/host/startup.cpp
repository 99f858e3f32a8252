#include "host/startup.h"

#include <filesystem>
#include <system_error>

#include "host/maintenance.h"
#include "pipe/pipe_header.h"
#include "pipe/y_pipe.h"
#include "settings/fts_option.h"
#include "update/install_update.h"

namespace zv::host {

bool IsPlainStart(std::string_view commandLine) {
    return commandLine.empty() || commandLine == "-h";
}

int RunStartup(const std::string& commandLine, settings::CFtsOption& options,
               const StartupHooks& hooks) {
    const ParsedCommandLine parsed = ParseCommandLine(commandLine);
    if (!parsed.maintenance.empty()) {
        // The first maintenance switch does its job and ends the program.
        RunMaintenanceSwitch(parsed.maintenance.front(), options);
        return 0;
    }
    if (parsed.update) {
        update::InstallUpdate(parsed.update->archive, parsed.update->target, parsed.hidden);
        return 0;
    }
    // Two copies would only fight over one port and one settings file: a plain start lets the
    // running one come to front instead.
    if (IsPlainStart(commandLine) && hooks.raiseRunningCopy && hooks.raiseRunningCopy()) {
        return 0;
    }
    // Paths on the command line go to the copy that runs for this user, which shows them on its
    // page; this start then ends, as two copies would only fight over one port and one settings
    // file. When no copy takes them, this program starts and its own page gets them.
    if (ShouldForward(commandLine, parsed)) {
        std::error_code error;
        const std::string workingFolder = std::filesystem::current_path(error).string();
        const std::string text = HandedPathsText(CommandLinePaths(commandLine, workingFolder));
        if (text.empty()) {
            if (hooks.raiseRunningCopy && hooks.raiseRunningCopy()) {
                return 0;
            }
        } else if (pipe::SendPipeMessageWaiting(text, 1, pipe::kCommandSendFiles,
                                                options.pipeSend)) {
            return 0;
        } else if (hooks.keepForPage) {
            hooks.keepForPage(text);
        }
    }
    if (parsed.registration) {
        return hooks.registration ? hooks.registration(*parsed.registration) : 0;
    }
    return hooks.run ? hooks.run(parsed.hidden ? 0 : 1) : 0;
}

}  // namespace zv::host
