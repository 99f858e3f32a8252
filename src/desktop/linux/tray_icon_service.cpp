/*
 * Chooses the tray backend, a StatusNotifierItem when a watcher accepts it and otherwise XEmbed,
 * and supplies the icon directory and per-frame icon names.
 */
#include "desktop/tray_icon.h"

#include "platform/paths.h"

namespace zv::desktop {
namespace {

class DesktopTray final : public platform::TrayIconService {
public:
    std::unique_ptr<platform::TrayIcon> Create(platform::TrayIconEvents events) override {
        if (auto icon = CreateStatusNotifierIcon(events)) {
            return icon;
        }
        return CreateXEmbedIcon(events);
    }
};

}  // namespace

platform::TrayIconService& DesktopTrayIconService() {
    static DesktopTray service;
    return service;
}

std::string ArtworkDirectory() {
    return platform::ProgramDirectory() + "icons/";
}

std::string TrayFrameName(int frame) {
    // Frames 1 to 3 give "zv-tray-blink1" to "zv-tray-blink3"; any other frame gives "zv-tray".
    return frame <= 0 || frame > 3 ? "zv-tray" : "zv-tray-blink" + std::to_string(frame);
}

}  // namespace zv::desktop
