#pragma once

#include <string_view>

namespace zv::base {

/// Writes one diagnostic line to standard error (the program's debugger output).
void DebugOutput(std::string_view text);

}  // namespace zv::base
