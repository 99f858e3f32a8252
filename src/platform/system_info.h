#pragma once

#include <string>

namespace zv::platform {

/// True on a 64-bit system (a 64-bit kernel).
bool Is64BitSystem();

/// The machine's host name, empty when it cannot be read.
std::string MachineHostName();

}  // namespace zv::platform
