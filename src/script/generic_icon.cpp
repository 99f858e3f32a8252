#include "script/generic_icon.h"

#include <cstdint>

namespace zv::script {
namespace {

void Put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xffff));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

std::string GenericIconBytes() {
    constexpr int kSize = 16;
    constexpr uint32_t kPixels = kSize * kSize * 4;
    constexpr uint32_t kMask = kSize * 4;  // 1 bit per pixel, rows padded to 32 bits
    constexpr uint32_t kImage = 40 + kPixels + kMask;
    std::string out;
    // ICONDIR and one ICONDIRENTRY.
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    out += static_cast<char>(kSize);
    out += static_cast<char>(kSize);
    out += '\0';
    out += '\0';
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, kImage);
    Put32(out, 6 + 16);
    // BITMAPINFOHEADER (height counts the colour rows and the mask rows).
    Put32(out, 40);
    Put32(out, kSize);
    Put32(out, kSize * 2);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);
    Put32(out, kPixels + kMask);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    // Pixels bottom-up, BGRA: a light sheet with a grey border, transparent margins.
    for (int y = kSize - 1; y >= 0; --y) {
        for (int x = 0; x < kSize; ++x) {
            const bool sheet = x >= 3 && x <= 12 && y >= 1 && y <= 14;
            const bool border = sheet && (x == 3 || x == 12 || y == 1 || y == 14);
            const uint8_t shade = border ? 0x80 : 0xf4;
            out += static_cast<char>(shade);
            out += static_cast<char>(shade);
            out += static_cast<char>(shade);
            out += static_cast<char>(sheet ? 0xff : 0x00);
        }
    }
    out.append(kMask, '\0');
    return out;
}

}  // namespace zv::script
