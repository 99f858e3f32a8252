#pragma once

#include <ctime>
#include <string>

namespace zv::base {

/// The local time as "%Y-%m-%d %H:%M:%S".
std::string FormatLocalTime(std::time_t when);

/// The current local time as "%Y-%m-%d %H:%M:%S".
std::string NowLocalText();

}  // namespace zv::base
