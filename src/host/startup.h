#pragma once

#include <functional>
#include <string>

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
};

/// The entry of the program after the settings exist: maintenance switches (which end the
/// program with 0), the update-install step, forwarding the command line to a running instance,
/// the registration switches, then the program's run.
int RunStartup(const std::string& commandLine, settings::CFtsOption& options,
               const StartupHooks& hooks);

}  // namespace zv::host
