/*
 * Turns the name the user typed into a file name and a picture format by looking at its extension.
 */
#include "screen/logic/save_format.h"

#include <algorithm>
#include <cctype>

namespace zv::screen {

std::string WithDefaultExtension(const std::string& path) {
    // Only the part after the last '/' is checked, so "shots.d/name" still gets ".PNG", while
    // ".hidden" is left as it is.
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string::npos
                                      ? std::string_view(path)
                                      : std::string_view(path).substr(slash + 1);
    if (name.find('.') == std::string_view::npos) {
        return path + ".PNG";
    }
    return path;
}

std::string_view ExtensionOf(std::string_view path) {
    const size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? path : path.substr(dot + 1);
}

PictureFormat FormatForExtension(std::string_view extension) {
    std::string lower(extension);
    // The cast to unsigned char keeps std::tolower's argument in range for bytes above 127. "JPG"
    // becomes "jpg" and maps to Jpeg.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "png") {
        return PictureFormat::Png;
    }
    if (lower == "jpg") {
        return PictureFormat::Jpeg;
    }
    if (lower == "bmp") {
        return PictureFormat::Bmp;
    }
    if (lower == "gif") {
        return PictureFormat::Gif;
    }
    if (lower == "tiff") {
        return PictureFormat::Tiff;
    }
    return PictureFormat::None;
}

}  // namespace zv::screen
