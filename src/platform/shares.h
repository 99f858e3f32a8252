#pragma once

#include <optional>
#include <string>

namespace zv::platform {

/// The local folder of a share the user published (Samba usershares, through `net usershare`);
/// nothing when there is no such share or Samba is not installed.
std::optional<std::string> SharedFolder(const std::string& shareName);

/// The local folder a network path ("//host/share/rest") names when host is this machine
/// ("127.0.0.1", "localhost" or its host name) and share is one of the user's shares; nothing
/// otherwise (other servers are not reached).
std::optional<std::string> LocalPathOfNetworkPath(const std::string& networkPath);

}  // namespace zv::platform
