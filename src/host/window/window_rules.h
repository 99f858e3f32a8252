#pragma once

// The main window's decisions that do not need a window: the title, the quit rule's reading of
// the page's answer, the toggle rule, what a drag offers and what a drop hands to the page.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/variant.h"

namespace zv::host {

/// The status text the title starts with before anyone logs in.
inline constexpr std::string_view kNotLoggedIn = "[状态: 未登陆]";

/// The window title: "%s %s" of the settings title and the status, then "{0}" replaced by the
/// company name and "{1}" by the version.
std::string BuildWindowTitle(std::string_view settingsTitle, std::string_view companyName);

/// What the quit rule does with the page's answer to i_VOZIDA_JUGE_COULD_QUIT.
struct QuitDecision {
    enum class Action {
        Quit,        ///< hide the window and end the program (after the question, if any)
        HideToTray,  ///< hide, remove the tray icon, unregister the hotkeys; keep running
        Hide,        ///< hide and keep running
        Nothing,     ///< do nothing
    };
    Action action = Action::Quit;
    std::string question;  ///< for Quit: asked first with OK / Cancel when not empty
};

/// Reads the page's answer; nothing stands for a page without the function (or a failed call).
QuitDecision DecideQuit(const std::optional<script::Variant>& answer);

/// The toggle rule: true when the window must come to front (minimized, hidden, or inactive
/// for more than 500 ms), false when it must be hidden.
bool ToggleShows(bool minimized, bool hidden, bool active, uint32_t nowTick,
                 uint32_t lastActivationTick);

/// What a drag offers the page: 1 files, 2 text, 0 nothing the page takes.
int DropKindOfTargets(const std::vector<std::string>& targets);

/// The text i_DropFile_DoDrop gets for dropped files: the local paths of a URI list, each cut to
/// 520 characters, joined with "|" in drop order (entries that are not local files are skipped).
std::string JoinDroppedFiles(const std::vector<std::string>& uris);

/// Windows key-state bits (MK_*) of a drag from GDK modifier bits.
uint32_t KeyStateOf(unsigned gdkModifiers);

}  // namespace zv::host
