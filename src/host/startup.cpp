#include "host/startup.h"

#include <glib-unix.h>
#include <glib.h>

#include <csignal>

#include "host/maintenance.h"
#include "pipe/pipe_header.h"
#include "pipe/y_pipe.h"
#include "settings/fts_option.h"
#include "update/install_update.h"

namespace zv::host {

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
    if (ShouldForward(commandLine, parsed)) {
        pipe::SendPipeMessage(commandLine, 1, pipe::kCommandSendFiles, options.pipeSend);
    }
    if (parsed.registration) {
        return hooks.registration ? hooks.registration(*parsed.registration) : 0;
    }
    return hooks.run ? hooks.run(parsed.hidden ? 0 : 1) : 0;
}

int RunMainLoopUntilSignal() {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    const auto quit = [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
    };
    const guint term = g_unix_signal_add(SIGTERM, quit, loop);
    const guint interrupt = g_unix_signal_add(SIGINT, quit, loop);
    g_main_loop_run(loop);
    g_source_remove(term);
    g_source_remove(interrupt);
    g_main_loop_unref(loop);
    return 0;
}

}  // namespace zv::host
