#pragma once

#include <string>
#include <vector>

namespace zv::shellext {

/// Where the module and the file managers' action files are placed.
struct InstallPlaces {
    std::string userDataDirectory;  ///< the user's data folder (XDG_DATA_HOME), no trailing "/"
    std::string nautilusDirectory;  ///< the folder Nautilus loads its extensions from
};

/// The class, its ProgIDs, type library and handler entries under the classes root.
inline constexpr const char* kClassId = "{F23B895E-0943-4F2F-A597-00F94096115F}";

/// One file placed by registration: where it goes and what it holds. A link points at the
/// module instead of holding text.
struct PlacedFile {
    std::string path;
    std::string content;
    bool executable = false;
    bool linkToModule = false;
};

/// Every file registration places for a module at `modulePath` (zv lies beside it): the link
/// Nautilus loads, the Dolphin service menu, the Nemo and Caja actions, the "Open with" entry
/// and the icons.
std::vector<PlacedFile> FilesToPlace(const InstallPlaces& places, const std::string& modulePath);

/// Writes the registry entries and places the files; true when all of it was done (whatever
/// could be done is done either way). The Nautilus link is placed only where Nautilus keeps
/// its extension folder.
bool RegisterModule(const InstallPlaces& places, const std::string& modulePath);

/// Removes the registry entries and every placed file; true when nothing is left.
bool UnregisterModule(const InstallPlaces& places, const std::string& modulePath);

/// A path quoted for the Exec line of a desktop entry.
std::string QuoteExecArgument(const std::string& path);

}  // namespace zv::shellext
