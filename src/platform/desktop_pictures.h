#pragma once

#include <string>
#include <vector>

#include "platform/service.h"

namespace zv::platform {

/// The pictures and file lists of the desktop: what is on the clipboard, and the screen itself.
/// The platform's default has no desktop and answers "nothing there"; a program with a desktop
/// installs its own.
class DesktopPictures {
public:
    virtual ~DesktopPictures() = default;
    /// The files of the clipboard's file list (as file managers put it there), in order.
    virtual std::vector<std::string> ClipboardFiles() = 0;
    /// True when the clipboard holds a picture.
    virtual bool ClipboardHasPicture() = 0;
    /// Writes the clipboard's picture to path as a BMP file; false when there is none or it
    /// could not be written.
    virtual bool SaveClipboardPicture(const std::string& path) = 0;
    /// Captures the whole screen (all monitors) into path as a BMP file; false on failure.
    virtual bool SaveScreenPicture(const std::string& path) = 0;
};

inline DesktopPictures& Pictures() {
    return ServiceSeam<DesktopPictures>::Get();
}

}  // namespace zv::platform
