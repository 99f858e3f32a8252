// The program zv: the desktop services, the settings, then the command line, then the main loop.
#include "desktop/services.h"
#include "host/command_line.h"
#include "host/pipe_hooks.h"
#include "host/presence_hooks.h"
#include "host/running_copy.h"
#include "host/startup.h"
#include "host/window/main_window.h"
#include "host/window/page_saver.h"
#include "host/window/test_hooks.h"
#include "net/port_mapping.h"
#include "script/net_layer_discovery.h"
#include "script/net_layer_transfer.h"
#include "script/registration.h"
#include "settings/fts_option.h"

int main(int argc, char** argv) {
    // Before the settings: reading them may already show a message box.
    zv::desktop::InstallServices();
    // LAN discovery with its real port and broadcast addresses; the test hooks may turn it off.
    zv::script::SetDiscoverySettings(zv::net::DiscoverySettings{});
    zv::host::InstallTestHooks();
    zv::platform::ServiceSeam<zv::platform::PageSaverService>::Install(
        &zv::host::WebKitPageSaverService());
    zv::settings::CFtsOption& options = zv::settings::Options();
    if (options.exitRequested) {
        return 0;
    }
    zv::script::SetPortMappingWorker(zv::net::MapServerPortOnGateway);
    zv::host::StartupHooks hooks;
    hooks.registration = [](zv::host::RegistrationSwitch which) {
        using zv::host::RegistrationSwitch;
        const bool perUser = which == RegistrationSwitch::RegServerPerUser ||
                             which == RegistrationSwitch::UnregServerPerUser;
        const bool unregister = which == RegistrationSwitch::UnregServer ||
                                which == RegistrationSwitch::UnregServerPerUser;
        return zv::script::RegisterServer(perUser, unregister) == 0 ? 0 : 1;
    };
    // The send pipe's texts outlive the window that hands them to the page.
    zv::host::WindowSendPipe sendPipe(options.pipeSend);
    hooks.run = [&sendPipe](int showMode) {
        zv::host::MainWindowHooks windowHooks;
        sendPipe.Install(windowHooks);
        zv::host::InstallPresenceHooks(windowHooks);
        zv::host::SetMainWindowHooks(std::move(windowHooks));
        return zv::host::RunMainWindow(showMode);
    };
    hooks.raiseRunningCopy = [&options] { return zv::host::RaiseRunningCopy(options.pipeSend); };
    hooks.keepForPage = [&sendPipe](const std::string& text) { sendPipe.KeepForPage(text); };
    return zv::host::RunStartup(zv::host::JoinArguments(argc, argv), options, hooks);
}
