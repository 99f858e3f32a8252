#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zv::net {

/// Inflates a gzip (or zlib) stream; nullopt when the data is damaged, truncated, or would
/// inflate to more than maxOutput bytes.
std::optional<std::string> GunzipBounded(std::string_view compressed, size_t maxOutput);

/// Compresses bytes as a gzip stream (used by tests and fixtures).
std::string GzipCompress(std::string_view bytes);

}  // namespace zv::net
