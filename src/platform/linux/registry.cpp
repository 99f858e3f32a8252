/*
 * Emulates registry keys and values on Linux with one text hive file per root, which the registry
 * tree code parses and serializes. Current-user data lives under the user config folder, and
 * local-machine data under /etc/zv or ZV_MACHINE_CONFIG_DIR. Classes-root maps to Software\Classes
 * in both files; reads try the user file first, then the machine file, but writes go to the
 * machine file. Reads load the file afresh without locking. Changes go through Modify, which locks
 * a sibling .lock file, reloads, applies the change and rewrites the file atomically only when it
 * changed.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>

#include "base/debug_output.h"
#include "platform/file_system.h"
#include "platform/linux/registry_tree.h"
#include "platform/paths.h"

namespace zv::platform::registry {
namespace {

constexpr const char* kFileName = "/registry.reg";
constexpr const char* kDefaultMachineDirectory = "/etc/zv";
constexpr const char* kCurrentUserHive = "HKEY_CURRENT_USER";
constexpr const char* kLocalMachineHive = "HKEY_LOCAL_MACHINE";

// One hive file and the levels below its root where a registry root begins.
struct Location {
    // Path of the hive file, e.g. "<config>/zv/registry.reg".
    std::string file;
    // Hive name handed to ParseHive.
    const char* hive;
    // Levels prepended to every key path in this file; empty for the plain roots.
    std::vector<std::string> prefix;
};

std::string MachineDirectory() {
    const char* dir = std::getenv("ZV_MACHINE_CONFIG_DIR");
    return dir != nullptr && *dir != '\0' ? std::string(dir)
                                          : std::string(kDefaultMachineDirectory);
}

Location UserHive() {
    // The user hive sits in a "zv" folder under the config folder, e.g.
    // "~/.config/zv/registry.reg".
    return {UserConfigDirectory() + "/zv" + kFileName, kCurrentUserHive, {}};
}

Location MachineHive() {
    return {MachineDirectory() + kFileName, kLocalMachineHive, {}};
}

Location Classes(Location hive) {
    // Classes use the same file but start two levels down.
    hive.prefix = {"Software", "Classes"};
    return hive;
}

// Where reads look, in order.
std::vector<Location> ReadLocations(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::CurrentUser:
            return {UserHive()};
        case RegistryRoot::LocalMachine:
            return {MachineHive()};
        case RegistryRoot::ClassesRoot:
            // Readers stop at the first location that has the key or value, so user entries shadow
            // machine entries.
            return {Classes(UserHive()), Classes(MachineHive())};
    }
    return {};
}

// Where changes go.
Location WriteLocation(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::CurrentUser:
            return UserHive();
        case RegistryRoot::LocalMachine:
            return MachineHive();
        case RegistryRoot::ClassesRoot:
            // Classes writes go to the machine file, where a user entry with the same name still
            // shadows them on reading.
            return Classes(MachineHive());
    }
    // Reached only for a root value outside the enum.
    return MachineHive();
}

// The full path of a key inside its hive file; nothing when the key path cannot be stored.
std::optional<std::vector<std::string>> FullPath(const Location& location, const std::string& key) {
    auto levels = SplitKeyPath(key);
    if (!levels) {
        return std::nullopt;
    }
    // Key levels {"Foo","Bar"} under a Classes location become {"Software","Classes","Foo","Bar"}.
    levels->insert(levels->begin(), location.prefix.begin(), location.prefix.end());
    return levels;
}

RegistryKey Load(const Location& location) {
    std::string text;
    if (!ReadFileBytes(location.file, text)) {
        // The text may be partly filled when the read fails, so it is cleared.
        text.clear();  // a missing file is an empty hive
    }
    return ParseHive(text, location.hive);
}

// Holds an exclusive lock on the lock file beside a hive file while it is read and rewritten.
class HiveLock {
public:
    // The lock file is the hive file name with ".lock" appended; it is created with mode 0644 if
    // missing and is never deleted.
    explicit HiveLock(const std::string& file)
        : fd_(open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        // Retries when a signal interrupts the wait; any other error closes the file and leaves
        // fd_ at -1, so Locked reports false.
        while (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(fd_);
                fd_ = -1;
            }
        }
    }
    ~HiveLock() {
        if (fd_ >= 0) {
            close(fd_);  // closing releases the lock
        }
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    bool Locked() const { return fd_ >= 0; }

private:
    // Descriptor of the lock file, or -1 when no lock is held.
    int fd_;
};

// Outcome of a change to a loaded hive.
enum class Change { Refused, Unchanged, Changed };

// Reads the hive under its lock, applies the change and writes the hive back when it changed.
bool Modify(
    const Location& location, const std::string& key,
    const std::function<Change(RegistryKey& root, const std::vector<std::string>& path)>& change) {
    const auto path = FullPath(location, key);
    if (!path) {
        return false;
    }
    // The folder is created before locking because the lock file lives in it; a file name with no
    // folder part, or directly under "/", skips this step.
    const size_t slash = location.file.rfind('/');
    if (slash != std::string::npos && slash > 0 &&
        !CreateDirectoryTree(location.file.substr(0, slash))) {
        base::DebugOutput("registry: cannot create the folder of " + location.file);
        return false;
    }
    HiveLock lock(location.file);
    if (!lock.Locked()) {
        base::DebugOutput("registry: cannot lock " + location.file);
        return false;
    }
    // Loading only after the lock is held makes the change apply to the latest contents written by
    // any other process that takes the same lock.
    RegistryKey root = Load(location);
    // Refused and Unchanged return without rewriting the file.
    switch (change(root, *path)) {
        case Change::Refused:
            return false;
        case Change::Unchanged:
            return true;
        case Change::Changed:
            break;
    }
    if (!WriteFileAtomically(location.file, SerializeHive(root))) {
        base::DebugOutput("registry: cannot write " + location.file);
        return false;
    }
    return true;
}

}  // namespace

bool KeyExists(RegistryRoot root, const std::string& key) {
    for (const Location& location : ReadLocations(root)) {
        const auto path = FullPath(location, key);
        // Any location holding the key counts; a location whose path cannot be stored is skipped
        // here, whereas GetValue and SubKeys return at once.
        if (path && Load(location).Find(*path) != nullptr) {
            return true;
        }
    }
    return false;
}

bool CreateKey(RegistryRoot root, const std::string& key) {
    return Modify(WriteLocation(root), key, [](RegistryKey& hive, const auto& path) {
        // An existing key reports success without rewriting the file.
        if (hive.Find(path) != nullptr) {
            return Change::Unchanged;
        }
        hive.FindOrAdd(path);
        return Change::Changed;
    });
}

std::optional<RegistryValue> GetValue(RegistryRoot root, const std::string& key,
                                      const std::string& name) {
    for (const Location& location : ReadLocations(root)) {
        const auto path = FullPath(location, key);
        if (!path) {
            return std::nullopt;
        }
        RegistryKey hive = Load(location);
        if (const RegistryKey* found = hive.Find(*path)) {
            if (const RegistryValue* value = found->Value(name)) {
                // A key that exists without this value moves the search on to the next location.
                return *value;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> GetText(RegistryRoot root, const std::string& key,
                                   const std::string& name) {
    // A value of any other type gives nothing, just as a missing value does.
    auto value = GetValue(root, key, name);
    if (!value || !std::holds_alternative<std::string>(*value)) {
        return std::nullopt;
    }
    return std::get<std::string>(std::move(*value));
}

bool SetValue(RegistryRoot root, const std::string& key, const std::string& name,
              const RegistryValue& value) {
    return Modify(WriteLocation(root), key, [&](RegistryKey& hive, const auto& path) {
        const bool existed = hive.Find(path) != nullptr;
        const bool changed = hive.FindOrAdd(path).SetValue(name, value);
        // The file is rewritten when the value changed or when the key had to be created for it.
        return changed || !existed ? Change::Changed : Change::Unchanged;
    });
}

bool DeleteValue(RegistryRoot root, const std::string& key, const std::string& name) {
    return Modify(WriteLocation(root), key, [&](RegistryKey& hive, const auto& path) {
        RegistryKey* found = hive.Find(path);
        // Deleting a value or key that is missing counts as a failure, not a no-op.
        return found != nullptr && found->RemoveValue(name) ? Change::Changed : Change::Refused;
    });
}

bool DeleteKeyTree(RegistryRoot root, const std::string& key) {
    const auto levels = SplitKeyPath(key);
    // This check is needed before Modify because the change takes path.end() - 1, which assumes
    // the key adds at least one level.
    if (!levels || levels->empty()) {
        return false;  // a root itself is never deleted
    }
    return Modify(WriteLocation(root), key, [](RegistryKey& hive, const auto& path) {
        // For {"Software","Classes","Foo"} the parent is {"Software","Classes"}, and "Foo" is
        // removed from it.
        const std::vector<std::string> parentPath(path.begin(), path.end() - 1);
        RegistryKey* parent = hive.Find(parentPath);
        return parent != nullptr && parent->RemoveChild(path.back()) ? Change::Changed
                                                                     : Change::Refused;
    });
}

std::vector<std::string> SubKeys(RegistryRoot root, const std::string& key) {
    std::vector<std::string> names;
    RegistryKey seen;  // collects names case-insensitively across the locations
    for (const Location& location : ReadLocations(root)) {
        const auto path = FullPath(location, key);
        if (!path) {
            return {};
        }
        RegistryKey hive = Load(location);
        if (const RegistryKey* found = hive.Find(*path)) {
            for (const auto& child : found->children) {
                // The first spelling seen is kept, and the user file is read before the machine
                // file, so names list user keys first.
                if (seen.Child(child->name) == nullptr) {
                    seen.ChildOrAdd(child->name);
                    names.push_back(child->name);
                }
            }
        }
    }
    return names;
}

std::string FileOf(RegistryRoot root) {
    // For ClassesRoot this is the machine file, where writes go.
    return WriteLocation(root).file;
}

}  // namespace zv::platform::registry
