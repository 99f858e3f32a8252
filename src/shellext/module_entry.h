#pragma once

#include "shellext/context_menu.h"
#include "shellext/registration.h"

namespace zv::shellext {

/// The pipes and files of the loaded module: its own path (links resolved) and folder.
MenuContext LoadedModuleContext();

/// Where registration places things, from the environment: the user's data folder
/// (XDG_DATA_HOME, else ~/.local/share) and the Nautilus extension folder
/// (ZV_NAUTILUS_EXTENSION_DIR, else the one Nautilus was built with).
InstallPlaces InstallPlacesFromEnvironment();

}  // namespace zv::shellext
