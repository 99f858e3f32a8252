#pragma once

#include <string_view>

namespace zv::script {

/// The companion programs the page's objects start from the program directory (their Windows
/// names without ".exe").
namespace companion {
/// The helper that installs, repairs and removes system integration (autorun, file manager).
inline constexpr std::string_view kInstaller = "vizezarar";
/// The PDF viewer.
inline constexpr std::string_view kPdfViewer = "dizaz";
/// The screen-capture tool.
inline constexpr std::string_view kScreenTool = "zvScreen";
/// The web tool (a separate program).
inline constexpr std::string_view kWebTool = "veDu";
/// The uninstaller in the program directory.
inline constexpr std::string_view kUninstaller = "uninstall";
/// The removal helper of older installations, in the program directory.
inline constexpr std::string_view kRemover = "vozida";
/// The name of the program copy that installs an update archive.
inline constexpr std::string_view kUpdateCopy = "zurerire";
}  // namespace companion

}  // namespace zv::script
