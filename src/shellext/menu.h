#pragma once

// The small menu interface between the menu logic and a file manager's adapter: a tree of
// entries, each naming the command offset it was given, with its caption, help text and icon.

#include <cstdint>
#include <string>
#include <vector>

namespace zv::shellext {

/// The pictures an entry can carry.
enum class MenuIcon {
    None,
    Logo,          ///< the product logo: top-level entries and the default entry
    Person,        ///< a person in colour (state "1")
    PersonMarked,  ///< a person in colour with a green mark (state "2")
    PersonGrey,    ///< a person in grey (any other state)
    Uninstall,     ///< the red and yellow arrow of the uninstall entry
};

/// One entry of a menu.
struct MenuEntry {
    enum class Kind { Command, Submenu, Separator };

    Kind kind = Kind::Command;
    uint32_t offset = 0;   ///< the command offset the entry took
    std::string caption;   ///< UTF-8
    std::string helpText;  ///< UTF-8 ("" when none)
    MenuIcon icon = MenuIcon::None;
    std::vector<MenuEntry> children;  ///< a submenu's entries

    bool operator==(const MenuEntry&) const = default;
};

/// The icon for a person's state text: "1" and "2" have their own, anything else is grey.
MenuIcon PersonIcon(const std::string& state);

}  // namespace zv::shellext
