#include "host/startup.h"

#include <thread>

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
    // The command line goes to the running instance on a thread of its own while this one
    // starts; the program waits for that thread before it ends, so the line is never lost to
    // an early exit.
    std::jthread forwarding;
    if (ShouldForward(commandLine, parsed)) {
        forwarding = std::jthread([commandLine, pipeName = options.pipeSend] {
            pipe::SendPipeMessageWaiting(commandLine, 1, pipe::kCommandSendFiles, pipeName);
        });
    }
    if (parsed.registration) {
        return hooks.registration ? hooks.registration(*parsed.registration) : 0;
    }
    return hooks.run ? hooks.run(parsed.hidden ? 0 : 1) : 0;
}

}  // namespace zv::host
