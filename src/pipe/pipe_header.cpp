/*
 * Converts PipeHeader and MenuConfig to and from their fixed 20-byte little-endian wire forms.
 * Decode accepts longer input and reads only the first 20 bytes.
 */
#include "pipe/pipe_header.h"

#include "base/little_endian.h"

namespace zv::pipe {
std::array<char, PipeHeader::kSize> PipeHeader::Encode() const {
    // Zero-initialised, so every byte of the array is set.
    std::array<char, kSize> out{};
    base::StoreU32Le(&out[0], command);
    base::StoreU32Le(&out[4], reserved1);
    base::StoreU32Le(&out[8], length);
    base::StoreU32Le(&out[12], reserved2);
    base::StoreU32Le(&out[16], control);
    return out;
}

std::optional<PipeHeader> PipeHeader::Decode(std::string_view bytes) {
    if (bytes.size() < kSize) {
        return std::nullopt;
    }
    return PipeHeader{base::LoadU32Le(bytes, 0), base::LoadU32Le(bytes, 4),
                      base::LoadU32Le(bytes, 8), base::LoadU32Le(bytes, 12),
                      base::LoadU32Le(bytes, 16)};
}

std::array<char, MenuConfig::kSize> MenuConfig::Encode() const {
    // Fields fill bytes 0 to 8; the value-initialised array leaves bytes 9 to 19 zero.
    std::array<char, kSize> out{};
    base::StoreU32Le(&out[0], size);
    base::StoreU32Le(&out[4], menuFlags);
    // A single byte at offset 8, with no byte-order concern.
    out[8] = static_cast<char>(maxSubEachMenu);
    return out;
}

std::optional<MenuConfig> MenuConfig::Decode(std::string_view bytes) {
    if (bytes.size() < kSize) {
        return std::nullopt;
    }
    return MenuConfig{base::LoadU32Le(bytes, 0), base::LoadU32Le(bytes, 4),
                      static_cast<uint8_t>(bytes[8])};
}

}  // namespace zv::pipe
