#pragma once

// The tray object's decisions that need no desktop: the tip and the menu from the page's
// answers to i_EXE_GetTxt, the hotkey letter, and what a chosen menu command posts.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tray_icon.h"
#include "script/variant.h"

namespace zv::script {

/// The tip the icon starts with.
inline constexpr std::string_view kTrayInitialTip = "vozida 办公软件";

/// Tray menu commands.
inline constexpr int kTrayCommandShow = 32768;
inline constexpr int kTrayCommandQuit = 32769;
inline constexpr int kTrayCommandSettings = 32774;
inline constexpr int kTrayCommandLeaveCompany = 32775;

/// An answer of the page (nothing when it lacks the function or the call failed).
using PageAnswer = std::optional<Variant>;

/// The hotkey letter of a settings value: the value, "Q" when empty.
std::string TrayHotkeyLetter(std::string_view settingsValue);

/// Every "{0}" in text replaced by the hotkey letter.
std::string WithHotkeyLetter(std::string_view text, std::string_view letter);

/// The tip from the page's answer to i_EXE_GetTxt(): VT_I4 gives the standard tip naming
/// Ctrl + the letter, a text gives that text with the letter for "{0}", anything else "".
std::string TrayTipFromAnswer(const PageAnswer& answer, std::string_view letter);

/// At most 63 characters of a tip (the rest never reaches the notification area).
std::string CutTrayTip(std::string_view tip);

/// The menu before it shows: the resource's five entries, renamed or deleted by the page's
/// answers to i_EXE_GetTxt(4), (2), (1), (0) asked in that order (so deletions do not move
/// positions still to be handled). Non-text answers leave an entry as it is.
std::vector<platform::TrayMenuItem> PrepareTrayMenu(const std::function<PageAnswer(int)>& getTxt,
                                                    std::string_view letter);

/// A command the chosen menu entry posts to the main window.
struct TrayPost {
    int command = 0;  ///< 0: nothing to post
    intptr_t wParam = 0;
    intptr_t lParam = 0;
};

/// What a chosen tray menu command posts (quit: 6628 with 1, 1; show: 6627; settings: 6626;
/// leave the company network: 6631); nothing for anything else.
TrayPost TrayMenuPost(int command);

}  // namespace zv::script
