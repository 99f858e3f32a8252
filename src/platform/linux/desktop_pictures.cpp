#include "platform/desktop_pictures.h"

namespace zv::platform {
namespace {

// Without a desktop there is no clipboard and no screen.
class NoDesktopPictures final : public DesktopPictures {
public:
    std::vector<std::string> ClipboardFiles() override { return {}; }
    bool ClipboardHasPicture() override { return false; }
    bool SaveClipboardPicture(const std::string&) override { return false; }
    bool SaveScreenPicture(const std::string&) override { return false; }
};

}  // namespace

template <>
DesktopPictures& ServiceSeam<DesktopPictures>::DefaultInstance() {
    static NoDesktopPictures instance;
    return instance;
}

}  // namespace zv::platform
