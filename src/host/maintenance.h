#pragma once

#include <string>

#include "host/command_line.h"

namespace zv::settings {
class CFtsOption;
}

namespace zv::host {

/// The common failure text of the maintenance switches.
inline constexpr const char* kSetupFailureText =
    "设置失败,请确认是否有管理员权限 \n[Win7 系统请右击->以管理员身份运行]";

/// File name of the file-manager extension module in the program folder.
inline constexpr const char* kShellExtensionFile = "zv2.so";

/// Name of the start-at-login entry.
inline constexpr const char* kAutorunName = "泽维办公";

/// Result of the file-manager integration and firewall repair.
enum class RightMenuResult { Registered = 1, Failed = 2, ModuleMissing = 3 };

/// Opens the program's firewall ports and the program itself, sets the inline-images browser
/// setting when absent, and registers the file-manager extension module.
RightMenuResult RegisterRightMenu(const settings::CFtsOption& options);

/// Writes the start-at-login entry unless it already holds the same command (any case).
bool WriteAutorun(const settings::CFtsOption& options);

/// Removes the start-at-login entry.
bool RemoveAutorun();

/// Does one maintenance switch's job and shows its outcome (caption "提示").
void RunMaintenanceSwitch(MaintenanceSwitch which, const settings::CFtsOption& options);

}  // namespace zv::host
