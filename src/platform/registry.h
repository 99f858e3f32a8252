#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zv::platform {

/// The registry roots the program uses. ClassesRoot is a view: reads look in the per-user
/// classes ("HKEY_CURRENT_USER\Software\Classes") first, then the machine-wide ones
/// ("HKEY_LOCAL_MACHINE\Software\Classes"); writes go to the machine-wide classes.
enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine };

/// A registry value: REG_SZ text or REG_DWORD number.
using RegistryValue = std::variant<std::string, uint32_t>;

/// A small registry of our own: hierarchical keys (separated by "\", compared without regard to
/// ASCII case, other characters such as "/" belong to the name) holding named values ("" is the
/// default value). Each root is persisted in a text file: the per-user roots in
/// "<XDG config>/zv/registry.reg", the machine-wide root in "$ZV_MACHINE_CONFIG_DIR/registry.reg"
/// (default "/etc/zv"). Every call reads the file afresh and every change rewrites it atomically
/// under a file lock, so several processes can share it.
namespace registry {

/// True when the key exists.
bool KeyExists(RegistryRoot root, const std::string& key);

/// Creates the key with all missing levels; false when the file cannot be written.
bool CreateKey(RegistryRoot root, const std::string& key);

/// The value, or nothing when the key or value is missing.
std::optional<RegistryValue> GetValue(RegistryRoot root, const std::string& key,
                                      const std::string& name);

/// The value when it is text, or nothing.
std::optional<std::string> GetText(RegistryRoot root, const std::string& key,
                                   const std::string& name);

/// Creates the key when missing and sets the value; false when the file cannot be written.
bool SetValue(RegistryRoot root, const std::string& key, const std::string& name,
              const RegistryValue& value);

/// Deletes one value; false when it did not exist or the file cannot be written.
bool DeleteValue(RegistryRoot root, const std::string& key, const std::string& name);

/// Deletes a key with its values and all sub-keys; false when it did not exist (a root itself is
/// never deleted).
bool DeleteKeyTree(RegistryRoot root, const std::string& key);

/// Names of the direct sub-keys of a key, in the order they were created.
std::vector<std::string> SubKeys(RegistryRoot root, const std::string& key);

/// Path of the file that holds the root (for diagnostics and tests); for ClassesRoot the
/// machine-wide file, where its changes go.
std::string FileOf(RegistryRoot root);

}  // namespace registry
}  // namespace zv::platform
