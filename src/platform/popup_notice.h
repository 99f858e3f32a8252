#pragma once

#include <functional>
#include <string>

#include "platform/service.h"

namespace zv::platform {

/// One small notice at the bottom right of the screen.
struct PopupNotice {
    int background = 0;           ///< the background picture's number (216, 217, others)
    std::string text;             ///< shown on one line, as plain text
    int seconds = 7;              ///< how long it stays
    std::function<void()> click;  ///< what clicking it does (it hides afterwards)
};

/// Shows notices. The default has no desktop and shows nothing.
class PopupService {
public:
    virtual ~PopupService() = default;
    /// Shows one notice (main thread); false when nothing could be shown.
    virtual bool Show(PopupNotice notice) = 0;
};

/// Shows a notice through the installed service.
inline bool ShowPopupNotice(PopupNotice notice) {
    return ServiceSeam<PopupService>::Get().Show(std::move(notice));
}

}  // namespace zv::platform
