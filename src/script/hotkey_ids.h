#pragma once

// The identifiers of the program's system-wide hotkeys.

namespace zv::script::hotkey {

inline constexpr int kToggleWindow = 40962;       ///< Ctrl + the main letter: show or hide
inline constexpr int kScreenToolWin = 40963;      ///< Super + the screen letter: screen tool
inline constexpr int kScreenToolCtrlAlt = 40964;  ///< Ctrl+Alt + the screen letter: screen tool
inline constexpr int kWebTool = 40965;            ///< Ctrl+Alt + the web letter: web tool

/// All of them, for releasing them together.
inline constexpr int kAll[] = {kToggleWindow, kScreenToolWin, kScreenToolCtrlAlt, kWebTool};

}  // namespace zv::script::hotkey
