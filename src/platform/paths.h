#pragma once

#include <string>

namespace zv::platform {

/// Full path of the running program file.
std::string ProgramPath();

/// Folder of the running program file, ending in "/".
std::string ProgramDirectory();

/// The user's configuration folder (XDG_CONFIG_HOME, else ~/.config), without a trailing "/".
std::string UserConfigDirectory();

/// The user's download folder (XDG user dir DOWNLOAD, else ~/Downloads), ending in "/".
std::string UserDownloadDirectory();

/// The user's desktop folder (XDG user dir DESKTOP), ending in "/".
std::string UserDesktopDirectory();

/// The user's documents folder (XDG user dir DOCUMENTS), ending in "/".
std::string UserDocumentsDirectory();

/// The temporary folder ($TMPDIR, else /tmp), ending in "/".
std::string TempDirectory();

/// A private folder for the user's sockets: $XDG_RUNTIME_DIR, else /tmp/zv-<uid> (mode 0700),
/// ending in "/".
std::string RuntimeDirectory();

/// The user's home folder, ending in "/".
std::string HomeDirectory();

}  // namespace zv::platform
