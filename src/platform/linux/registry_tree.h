#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace zv::platform::registry {

/// One key of a hive in memory: its values and its sub-keys, both in the order they were added.
/// Names of keys and values are compared without regard to ASCII case.
struct RegistryKey {
    std::string name;
    std::vector<std::pair<std::string, RegistryValue>> values;
    std::vector<std::unique_ptr<RegistryKey>> children;

    /// The direct sub-key of that name, or nullptr.
    RegistryKey* Child(std::string_view childName) const;
    /// The direct sub-key of that name, added when missing.
    RegistryKey& ChildOrAdd(std::string_view childName);
    /// The key at the end of the path below this one, or nullptr.
    RegistryKey* Find(const std::vector<std::string>& path);
    /// The key at the end of the path below this one, with all missing levels added.
    RegistryKey& FindOrAdd(const std::vector<std::string>& path);
    /// The value of that name, or nullptr.
    const RegistryValue* Value(std::string_view valueName) const;
    /// Sets (adds or replaces) a value; false when it already held exactly this value.
    bool SetValue(std::string_view valueName, const RegistryValue& value);
    /// Removes a value; false when there was none.
    bool RemoveValue(std::string_view valueName);
    /// Removes a direct sub-key with everything below it; false when there was none.
    bool RemoveChild(std::string_view childName);
};

/// Splits a key path at "\" (empty levels are dropped); nothing when a level holds a line break
/// or a NUL, which the file format cannot carry in a section name, or when the path is deeper
/// than 512 levels.
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path);

/// Reads the text of a hive file whose sections start with hiveName (e.g. "HKEY_CURRENT_USER").
/// Lines that cannot be understood, and sections of other hives, are skipped.
RegistryKey ParseHive(std::string_view text, std::string_view hiveName);

/// The text of a hive file: a section for every key (empty ones too), then its values.
std::string SerializeHive(const RegistryKey& root);

}  // namespace zv::platform::registry
