#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zv::base {

/// The RFC 1321 digest of the bytes.
std::array<uint8_t, 16> Md5Digest(std::string_view bytes);

/// The program's own text form of a digest: each of the four 32-bit words, read little-endian,
/// in lowercase hexadecimal without leading zeros (so at most 32 characters).
std::string Md5Text(const std::array<uint8_t, 16>& digest);

/// Md5Text of the digest of the bytes.
std::string Md5TextOf(std::string_view bytes);

}  // namespace zv::base
