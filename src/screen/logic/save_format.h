#pragma once

#include <string>
#include <string_view>

namespace zv::screen {

/// The picture formats the save button writes.
enum class PictureFormat { None, Png, Jpeg, Bmp, Gif, Tiff };

/// JPEG quality of a saved picture.
inline constexpr int kJpegQuality = 80;

/// The name the save dialog returns for what the user typed: ".PNG" is added when the file's
/// own name has no extension.
std::string WithDefaultExtension(const std::string& path);
/// The extension of a name: the text after its last ".", the whole name when it has none.
std::string_view ExtensionOf(std::string_view path);
/// The format an extension names, in any case: "png", "jpg", "bmp", "gif", "tiff"; None for
/// anything else (so ".jpeg" and ".tif" write nothing).
PictureFormat FormatForExtension(std::string_view extension);

}  // namespace zv::screen
