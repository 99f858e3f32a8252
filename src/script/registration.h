#pragma once

#include <string>

namespace zv::script {

/// What the switches "RegServer", "UnregServer", "RegServerPerUser" and "UnregServerPerUser"
/// do: write (or remove) the AppID, the six classes with both ProgIDs, and the type library
/// with its interfaces under the machine-wide classes root, or the per-user one. Removing
/// never removes the roots ("CLSID", "AppID", "TypeLib", "Interface"). `programPath` is what
/// LocalServer32 names (empty: the running program). Returns 0 on success, a negative status
/// code when the registry could not be written.
int RegisterServer(bool perUser, bool unregister, const std::string& programPath = {});

}  // namespace zv::script
