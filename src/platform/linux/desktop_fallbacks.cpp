// The answers of the desktop services in a process without a desktop: nothing chosen, no window
// found, no page saved. A program with a desktop installs its own through the seams.
#include "base/debug_output.h"
#include "platform/file_dialog.h"
#include "platform/page_saver.h"
#include "platform/window_list.h"

namespace zv::platform {
namespace {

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

class NoWindowList final : public WindowListService {
public:
    std::optional<WindowId> Find(const std::optional<std::string>&,
                                 const std::optional<std::string>&) override {
        return std::nullopt;
    }
    void BringToFront(WindowId) override {}
};

class NoPageSaver final : public PageSaverService {
public:
    std::optional<std::string> SaveAsMhtml(const std::string&) override {
        base::DebugOutput("save page as MHTML: no web engine");
        return std::nullopt;
    }
};

}  // namespace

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

}  // namespace zv::platform
