// The answers of the desktop services in a process without a desktop: nothing chosen, no window
// found, no page saved, no clipboard or screen picture, no tray or notice shown, every hotkey
// registration failed. A program with a desktop installs its own through the seams.
#include "base/debug_output.h"
#include "platform/desktop_pictures.h"
#include "platform/file_dialog.h"
#include "platform/hotkeys.h"
#include "platform/page_saver.h"
#include "platform/popup_notice.h"
#include "platform/tray_icon.h"
#include "platform/window_list.h"

namespace zv::platform {
namespace {

// Each chooser logs a debug line and answers empty, which callers take as a cancelled dialog.
class NoFileDialogs final : public FileDialogService {
public:
    std::vector<std::string> OpenFiles(const std::vector<FileFilter>&, bool) override {
        base::DebugOutput("file dialog: no desktop");
        return {};
    }
    std::string PickFolder(const std::string&) override {
        base::DebugOutput("folder dialog: no desktop");
        return {};
    }
    std::string SaveFile(const std::string&, const std::vector<FileFilter>&) override {
        base::DebugOutput("save dialog: no desktop");
        return {};
    }
};

// No window is ever found, whatever title or class is asked for, and BringToFront ignores the id
// it gets.
class NoWindowList final : public WindowListService {
public:
    std::optional<WindowId> Find(const std::optional<std::string>&,
                                 const std::optional<std::string>&) override {
        return std::nullopt;
    }
    void BringToFront(WindowId) override {}
};

// Logs that no web engine is present and returns no page.
class NoPageSaver final : public PageSaverService {
public:
    std::optional<std::string> SaveAsMhtml(const std::string&) override {
        base::DebugOutput("save page as MHTML: no web engine");
        return std::nullopt;
    }
};

// Callers must be ready for a null icon: Create never builds one.
class NoTray final : public TrayIconService {
public:
    std::unique_ptr<TrayIcon> Create(TrayIconEvents) override { return nullptr; }
};

// Register and Unregister both report failure, and the handler is dropped, so no press is ever
// reported.
class NoHotkeys final : public HotkeyService {
public:
    bool Register(int, unsigned, unsigned) override { return false; }
    bool Unregister(int) override { return false; }
    void SetHandler(std::function<void(int)>) override {}
};

// Show reports every notice as not shown.
class NoPopups final : public PopupService {
public:
    bool Show(PopupNotice) override { return false; }
};

// Without a desktop there is no clipboard and no screen.
class NoDesktopPictures final : public DesktopPictures {
public:
    // No clipboard files, no clipboard picture and no screen capture: every answer is empty or
    // false.
    std::vector<std::string> ClipboardFiles() override { return {}; }
    bool ClipboardHasPicture() override { return false; }
    bool SaveClipboardPicture(const std::string&) override { return false; }
    bool SaveScreenPicture(const std::string&) override { return false; }
};

}  // namespace

// Each default is a function-local static, built on its first call and kept until the program
// exits.
template <>
FileDialogService& ServiceSeam<FileDialogService>::DefaultInstance() {
    static NoFileDialogs instance;
    return instance;
}

template <>
WindowListService& ServiceSeam<WindowListService>::DefaultInstance() {
    static NoWindowList instance;
    return instance;
}

template <>
PageSaverService& ServiceSeam<PageSaverService>::DefaultInstance() {
    static NoPageSaver instance;
    return instance;
}

template <>
TrayIconService& ServiceSeam<TrayIconService>::DefaultInstance() {
    static NoTray instance;
    return instance;
}

template <>
HotkeyService& ServiceSeam<HotkeyService>::DefaultInstance() {
    static NoHotkeys instance;
    return instance;
}

template <>
PopupService& ServiceSeam<PopupService>::DefaultInstance() {
    static NoPopups instance;
    return instance;
}

// The picture default that answers as if the clipboard and the screen were empty.
template <>
DesktopPictures& ServiceSeam<DesktopPictures>::DefaultInstance() {
    static NoDesktopPictures instance;
    return instance;
}

}  // namespace zv::platform
