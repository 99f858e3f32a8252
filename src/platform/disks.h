#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zv::platform {

/// Sizes of the file system that holds a path.
struct DiskSpace {
    std::string fileSystem;  ///< the mount's file-system type ("ext4", "tmpfs", ...)
    uint64_t totalFree = 0;  ///< every free byte, reserved ones included
    uint64_t total = 0;      ///< the size of the file system
};

/// The sizes of the file system that holds the path; nothing when the path is missing.
std::optional<DiskSpace> QueryDiskSpace(const std::string& path);

/// Drive type codes, with the Windows values.
enum class DriveKind {
    Unknown = 0,
    NoRoot = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    Optical = 5,
    RamDisk = 6
};

/// The kind of the mount that holds the path.
DriveKind QueryDriveKind(const std::string& path);

/// The kind a file system type and its block device's removable flag give (the mount table's
/// part of QueryDriveKind).
DriveKind DriveKindOf(const std::string& fileSystem, bool removableDevice);

}  // namespace zv::platform
