#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace zv::platform {

/// One entry of a folder as a walk reports it. Symbolic links are resolved for files; a link to
/// a folder is reported as Other so that no walk leaves the tree through it.
struct WalkEntry {
    enum class Kind { File, Folder, Other };
    std::string name;
    Kind kind = Kind::Other;
    uint64_t size = 0;         ///< bytes of a file
    std::time_t modified = 0;  ///< last-write time (seconds since 1970)
};

/// Lists one folder, entries in name order (byte order), without "." and ".."; the callback
/// returns false to stop. False when the folder cannot be listed.
bool ListFolder(const std::string& folder, const std::function<bool(const WalkEntry&)>& onEntry);

/// The total size of every file below the folder (links to folders are not followed); nothing
/// when the folder cannot be listed.
std::optional<uint64_t> FolderTreeSize(const std::string& folder);

/// The last-write time of a file or folder, nothing when it is missing.
std::optional<timespec> ModifiedTime(const std::string& path);

/// True when the path itself is a symbolic link.
bool IsLink(const std::string& path);

/// True when the path can be opened for reading now; never waits on a FIFO or a device.
bool CanOpenForReading(const std::string& path);

/// The size of a regular file that can be opened for reading; nothing otherwise.
std::optional<uint64_t> OpenedFileSize(const std::string& path);

/// Sets (owner write bit removed) or clears the read-only state; changes nothing when the state
/// already is the wanted one. False when the entry is missing or cannot be changed.
bool SetReadOnly(const std::string& path, bool readOnly);

/// Copies a regular file over the target (replacing a read-only target; never writing through
/// a link at the target); the copy is left writable. False for anything but a regular source.
bool CopyFileOver(const std::string& source, const std::string& target);

/// Copies a folder with everything in it into target (created as needed). Links are recreated
/// as links, never followed; devices and pipes are skipped. False on the first failure.
bool CopyFolderTree(const std::string& source, const std::string& target);

/// Deletes one file or link (clearing read-only first); false on failure.
bool DeleteFileEntry(const std::string& path);

}  // namespace zv::platform
