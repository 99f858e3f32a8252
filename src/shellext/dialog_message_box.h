#pragma once

#include <string>
#include <string_view>

namespace zv::shellext {

/// Makes the module's message boxes real dialogs inside a file manager: each one is shown by
/// the desktop's dialog program (zenity) as a process of its own, so the module needs no
/// toolkit. Without that program the platform's default answers (standard error, default
/// button).
void InstallDialogMessageBox();

/// Text as Pango markup shows it literally ("&", "<" and ">" escaped).
std::string EscapeMarkup(std::string_view text);

}  // namespace zv::shellext
