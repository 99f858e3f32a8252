#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zv::net {

/// A parsed "Content-Range: bytes first-last/total" value (total 0 when given as "*").
struct ContentRange {
    std::uint64_t first = 0;  ///< offset of the first byte sent
    std::uint64_t last = 0;   ///< offset of the last byte sent
    std::uint64_t total = 0;  ///< size of the whole file, 0 when unknown
};

/// Parses a Content-Range value; nullopt when it is malformed or inconsistent
/// (last before first, or last at or past a known total).
std::optional<ContentRange> ParseContentRange(std::string_view value);

}  // namespace zv::net
