#pragma once

#include <string_view>

namespace zv::base {

/// Where users download the complete product; ends the messages about missing or broken files.
/// Packagers set the real address here.
inline constexpr std::string_view kProductDownloadAddress = "https://download.zv-office.example/";

/// The update server's address (no trailing "/"). Packagers set the real address here.
inline constexpr std::string_view kUpdateServerAddress = "http://update.zv-office.example";

/// The line shown when the update server cannot be asked; it names the support number.
/// Packagers set the real number here.
inline constexpr std::string_view kUpdateWelcomeLine =
    "欢迎使用泽维办公,技术支持电话: 400-000-0000";

/// The product's name as users see it (the autorun entry's name, dialogs).
inline constexpr std::string_view kProductName = "泽维办公";

}  // namespace zv::base
