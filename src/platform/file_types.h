#pragma once

#include <optional>
#include <string>

namespace zv::platform {

/// True when the shared MIME database knows a file type for the extension ("doc", no dot) and
/// the desktop has a default application for it.
bool HasDefaultApplication(const std::string& extension);

/// The icon file the desktop's icon theme shows for files of the extension; nothing when the
/// type is unknown or its icon is the one of unknown files.
std::optional<std::string> ExtensionIconFile(const std::string& extension);

/// The icon file the desktop shows for files of an unknown type; nothing when the theme has none.
std::optional<std::string> UnknownTypeIconFile();

}  // namespace zv::platform
