#pragma once

#include <string_view>

namespace zv::base {

/// Where users download the complete product; ends the messages about missing or broken files.
/// Packagers set the real address here.
inline constexpr std::string_view kProductDownloadAddress = "https://download.zv-office.example/";

/// The product's name as users see it (the autorun entry's name, dialogs).
inline constexpr std::string_view kProductName = "泽维办公";

}  // namespace zv::base
