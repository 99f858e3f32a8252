#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "screen/logic/save_format.h"

namespace zv::screen {

/// Why a picture could not be written: a number and a description.
struct SaveError {
    int number = 0;
    std::string description;
};

/// Writes the picture in a format: PNG, JPEG (quality 80), BMP (24 bits), TIFF (uncompressed,
/// 24 bits) through gdk-pixbuf, GIF through giflib with a palette chosen from the picture.
/// PictureFormat::None writes nothing and is not an error (the caller decides). False with the
/// reason when writing failed.
bool SavePicture(GdkPixbuf* picture, const std::string& path, PictureFormat format,
                 SaveError& error);

/// The text of the message that tells the user a save failed.
std::string SaveErrorText(const SaveError& error);

}  // namespace zv::screen
