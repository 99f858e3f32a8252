#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zv::base {

/// Writes a 32-bit value as four little-endian bytes at out.
inline void StoreU32Le(char* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

/// Appends a 32-bit value as four little-endian bytes.
inline void AppendU32Le(std::string& out, uint32_t value) {
    char bytes[4];
    StoreU32Le(bytes, value);
    out.append(bytes, sizeof bytes);
}

/// Reads four little-endian bytes at offset (the caller makes sure they exist).
inline uint32_t LoadU32Le(std::string_view bytes, size_t offset = 0) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<size_t>(i)]);
    }
    return value;
}

}  // namespace zv::base
