#pragma once

// The module's own pictures, as icon names of the desktop's icon theme and the SVG files
// registration places under the user's hicolor theme.

#include <span>
#include <string_view>

#include "shellext/menu.h"

namespace zv::shellext {

inline constexpr const char* kLogoIconName = "zv-send-logo";

/// One picture: its icon name and its SVG text.
struct MenuIconFile {
    const char* name;
    std::string_view svg;
};

/// Every picture the menu uses.
std::span<const MenuIconFile> MenuIconFiles();

/// The icon name of a menu icon; nullptr for none.
const char* MenuIconName(MenuIcon icon);

}  // namespace zv::shellext
