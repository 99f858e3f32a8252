#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/service.h"

namespace zv::platform {

/// A top-level window of any program.
using WindowId = uint64_t;

/// The desktop's list of top-level windows. Any thread may call it. The platform's default has
/// no desktop: it finds nothing.
class WindowListService {
public:
    virtual ~WindowListService() = default;
    /// The first top-level window whose class and title equal the given ones (a missing one
    /// matches any).
    virtual std::optional<WindowId> Find(const std::optional<std::string>& className,
                                         const std::optional<std::string>& title) = 0;
    /// Shows the window, brings it back on screen when it lies outside, and asks the window
    /// manager to make it the active window.
    virtual void BringToFront(WindowId window) = 0;
};

/// The window list in use.
inline WindowListService& Windows() {
    return ServiceSeam<WindowListService>::Get();
}

}  // namespace zv::platform
