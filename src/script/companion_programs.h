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
}  // namespace companion

}  // namespace zv::script
