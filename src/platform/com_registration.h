#pragma once

#include <string>

namespace zv::platform {

/// Registers (or unregisters) a component library: loads it and calls its exported
/// "DllRegisterServer" (or "DllUnregisterServer"); success when the call returns a non-negative
/// value. A library that cannot be loaded or lacks the entry is a failure.
bool RegisterComLibrary(const std::string& path, bool unregister = false);

}  // namespace zv::platform
