#pragma once

#include <string>
#include <string_view>

namespace zv::net {

/// The text made safe inside a JSON string value: quote, backslash and control characters
/// escaped; other bytes (UTF-8 included) unchanged.
std::string JsonEscape(std::string_view text);

}  // namespace zv::net
