#pragma once

#include <optional>
#include <string>

namespace zv::platform {

/// Start-at-login entries: XDG autostart files
/// "${XDG_CONFIG_HOME:-~/.config}/autostart/<name>.desktop" whose Exec is the entry's command.
namespace autorun {

/// The command of the entry, or nothing when there is none.
std::optional<std::string> Read(const std::string& name);

/// Writes the entry with that command; true on success.
bool Write(const std::string& name, const std::string& command);

/// Removes the entry; true when it is gone afterwards.
bool Remove(const std::string& name);

}  // namespace autorun
}  // namespace zv::platform
