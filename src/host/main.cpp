// The program zv: settings first, then the command line, then the main loop.
#include "host/command_line.h"
#include "host/startup.h"
#include "settings/fts_option.h"

int main(int argc, char** argv) {
    zv::settings::CFtsOption& options = zv::settings::Options();
    if (options.exitRequested) {
        return 0;
    }
    zv::host::StartupHooks hooks;
    // FIXME: the class registration switches only parse until the object model registers them.
    hooks.registration = [](zv::host::RegistrationSwitch) { return 0; };
    // FIXME: the main window takes over the loop once it exists.
    hooks.run = [](int) { return zv::host::RunMainLoopUntilSignal(); };
    return zv::host::RunStartup(zv::host::JoinArguments(argc, argv), options, hooks);
}
