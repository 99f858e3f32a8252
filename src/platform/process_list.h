#pragma once

#include <string_view>

namespace zv::platform {

/// True when a process of that name runs (the kernel's command name, /proc/<pid>/comm).
bool IsProcessRunning(std::string_view name);

}  // namespace zv::platform
