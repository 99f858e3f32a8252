#include "pipe/pipe_header.h"

namespace zv::pipe {
namespace {

void PutU32(char* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

uint32_t GetU32(std::string_view bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<size_t>(i)]);
    }
    return value;
}

}  // namespace

std::array<char, PipeHeader::kSize> PipeHeader::Encode() const {
    std::array<char, kSize> out{};
    PutU32(&out[0], command);
    PutU32(&out[4], reserved1);
    PutU32(&out[8], length);
    PutU32(&out[12], reserved2);
    PutU32(&out[16], control);
    return out;
}

std::optional<PipeHeader> PipeHeader::Decode(std::string_view bytes) {
    if (bytes.size() < kSize) {
        return std::nullopt;
    }
    return PipeHeader{GetU32(bytes, 0), GetU32(bytes, 4), GetU32(bytes, 8), GetU32(bytes, 12),
                      GetU32(bytes, 16)};
}

std::array<char, MenuConfig::kSize> MenuConfig::Encode() const {
    std::array<char, kSize> out{};
    PutU32(&out[0], size);
    PutU32(&out[4], menuFlags);
    out[8] = static_cast<char>(maxSubEachMenu);
    return out;
}

std::optional<MenuConfig> MenuConfig::Decode(std::string_view bytes) {
    if (bytes.size() < kSize) {
        return std::nullopt;
    }
    return MenuConfig{GetU32(bytes, 0), GetU32(bytes, 4), static_cast<uint8_t>(bytes[8])};
}

}  // namespace zv::pipe
