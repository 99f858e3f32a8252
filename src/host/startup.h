#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "host/command_line.h"

namespace zv::settings {
class CFtsOption;
}

namespace zv::host {

/// The parts of start-up that live in other subsystems, so that tests can stand in for them.
struct StartupHooks {
    /// Registers or unregisters the program's classes; returns the exit code.
    std::function<int(RegistrationSwitch)> registration;
    /// Runs the program with the show mode (0 hidden, 1 normal) until it quits; returns the
    /// exit code.
    std::function<int(int showMode)> run;
    /// Asks a copy of the program already running for this user to bring its window to front;
    /// true when one took the request.
    std::function<bool()> raiseRunningCopy;
    /// Keeps a text of handed-over paths ("path|" each) for this program's own page, when no
    /// running copy took it.
    std::function<void(const std::string&)> keepForPage;
};

/// A plain start: no command line at all, or exactly "-h". Such a start while a copy runs only
/// brings that copy's window to front.
bool IsPlainStart(std::string_view commandLine);

/// The entry of the program after the settings exist: maintenance switches (which end the
/// program with 0), the update-install step, a plain start handing over to a running copy
/// (which ends the program with 0), the command line's paths handed to a running copy (which
/// also ends the program with 0) or kept for this program's page, the registration switches,
/// then the program's run.
int RunStartup(const std::string& commandLine, settings::CFtsOption& options,
               const StartupHooks& hooks);

}  // namespace zv::host
