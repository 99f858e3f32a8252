#pragma once

#include <cstdint>
#include <vector>

namespace zv::screen {

/// A colour as red, green, blue.
struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

/// A picture reduced to at most 256 colours for an indexed format (GIF).
struct IndexedPicture {
    std::vector<Rgb> palette;      ///< 1 to 256 entries
    std::vector<uint8_t> indices;  ///< one per pixel, row by row
};

/// Chooses a palette from the picture's own colours: every colour exactly when it has at most
/// 256, else 256 colours by median cut (boxes split at the median of their widest channel), each
/// pixel then taking the nearest palette entry. `pixels` holds width*height colours row by row.
IndexedPicture ReduceColours(const std::vector<Rgb>& pixels);

}  // namespace zv::screen
