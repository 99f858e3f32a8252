#pragma once

#include <string>

#include "platform/service.h"

namespace zv::platform {

/// The desktop shell: opening documents and showing files in the file manager. The default
/// works over the session bus and GIO; tests install their own or run a private bus.
class ShellService {
public:
    virtual ~ShellService() = default;
    /// Opens a path or an address with its default application; a folder in the file manager.
    virtual bool Open(const std::string& pathOrAddress) = 0;
    /// Shows the file selected in its folder (the file manager's ShowItems); falls back to
    /// opening the folder with its default application.
    virtual bool ShowInFolder(const std::string& path) = 0;
};

/// The shell in use.
inline ShellService& Shell() {
    return ServiceSeam<ShellService>::Get();
}

}  // namespace zv::platform
