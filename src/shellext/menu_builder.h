#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shellext/menu.h"
#include "shellext/selection.h"

namespace zv::shellext {

/// The caption of the entry offered when the program hands out no menu.
inline constexpr const char* kDefaultCaption = "&O用'泽维'发送";
/// The caption of the entry that uninstalls the module.
inline constexpr const char* kUninstallCaption = " ** 卸载并删除此文件 **";

/// Most entries one menu shows; a larger description is cut here. Real menus hold a few dozen.
inline constexpr size_t kMaxMenuEntries = 1000;
/// Deepest submenu nesting shown (the top-level entry is depth 1); deeper subtrees are left out.
inline constexpr int kMaxMenuDepth = 12;

/// What the menu pipe gave.
struct MenuAnswer {
    enum class Kind {
        NoProgram,  ///< nothing answered (the program does not run, or it answered too slowly)
        Refused,    ///< a length of 0 or above 10,000,000
        Text,       ///< the menu text (GB18030)
    };
    Kind kind = Kind::NoProgram;
    std::string text;
};

/// Where the module lies, for its own uninstall entry.
struct ModuleFiles {
    std::string modulePath;           ///< the module's full path ("" when unknown)
    bool uninstallerPresent = false;  ///< the installer is a regular file beside the module
};

/// A menu built for one selection: the entries and what each command offset means.
struct BuiltMenu {
    std::vector<MenuEntry> entries;
    std::map<uint32_t, int32_t> commandCodes;   ///< command offset -> command code
    std::map<uint32_t, std::string> helpTexts;  ///< command offset -> help text (GB18030)
    bool confirmSend = false;                   ///< ask before sending ("cf" of /m)
    uint32_t uninstallOffset = 0;               ///< 0 when there is no uninstall entry
    uint32_t reservedIds = 0;                   ///< ids taken, plus one; 0 when nothing is shown
};

/// Builds the menu for a selection from the program's answer: the top-level menus /m, /m1 ..
/// /m9 with their filters (count, type), their items and submenus, the default entry when none
/// is offered, and the uninstall entry when the module's own file is selected.
BuiltMenu BuildMenu(const MenuAnswer& answer, const Selection& selection,
                    const ModuleFiles& module);

/// A decimal value read from its leading digits (an optional sign included); 0 without digits.
int32_t LeadingDecimal(const std::string& text);

}  // namespace zv::shellext
