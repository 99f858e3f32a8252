#pragma once

#include <string>

namespace zv::host {

/// Sends the window command "bring to front" over the send pipe of a copy of zv that runs for
/// this user; true when a copy took it. One attempt, no waiting: no copy means no server.
bool RaiseRunningCopy(const std::string& pipeName);

}  // namespace zv::host
