/*
 * Reports the free and total space of the file system that holds a path, and classifies the drive
 * behind a path. Both start from the device number that stat gives for the path. FindMount matches
 * that number against the major:minor field of /proc/self/mountinfo to learn the file-system type.
 * For drive kinds, IsRemovableDevice also reads the removable flag under /sys/dev/block.
 * DriveKindOf turns a type name and that flag into a kind, checking RAM, remote and optical types
 * before it falls back on the flag.
 */
#include "platform/disks.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <set>
#include <sstream>

namespace zv::platform {
namespace {

// The mount entry of a device number, from /proc/self/mountinfo: its file-system type and its
// source ("/dev/sdb1", "server:/export", ...).
struct MountEntry {
    std::string fileSystem;
    std::string source;
};

// Returns nothing when the file cannot be opened or when no line names the device.
std::optional<MountEntry> FindMount(dev_t device) {
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    std::optional<MountEntry> found;
    while (std::getline(in, line)) {
        // id parent major:minor root mountpoint options [optional...] - fstype source superopts
        std::istringstream fields(line);
        std::string id, parent, majorMinor;
        fields >> id >> parent >> majorMinor;
        unsigned major = 0, minor = 0;
        // Lines whose third field is not two numbers are skipped. makedev rebuilds a device number
        // that compares with st_dev, so "8:17" gives the device with major 8 and minor 17.
        if (std::sscanf(majorMinor.c_str(), "%u:%u", &major, &minor) != 2 ||
            makedev(major, minor) != device) {
            continue;
        }
        // The optional fields vary in count, so the type and source are found after the lone " - "
        // separator rather than by position.
        const size_t dash = line.find(" - ");
        if (dash == std::string::npos) {
            continue;
        }
        std::istringstream tail(line.substr(dash + 3));
        MountEntry entry;
        tail >> entry.fileSystem >> entry.source;
        found = entry;  // the last mount of the device is the one in effect
    }
    return found;
}

// True when the block device (or the disk it is a partition of) says it is removable.
bool IsRemovableDevice(dev_t device) {
    const std::string base =
        "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    // A partition's own directory may lack the flag, so the parent disk directory is tried next.
    // The first readable number decides, and nothing readable means not removable.
    for (const std::string& path : {base + "/removable", base + "/../removable"}) {
        std::ifstream in(path);
        int flag = 0;
        if (in >> flag) {
            return flag == 1;
        }
    }
    return false;
}

}  // namespace

std::optional<DiskSpace> QueryDiskSpace(const std::string& path) {
    struct stat st {};
    struct statvfs vfs {};
    // An empty path fails at once, and both stat and statvfs must succeed.
    if (path.empty() || stat(path.c_str(), &st) != 0 || statvfs(path.c_str(), &vfs) != 0) {
        return std::nullopt;
    }
    DiskSpace space;
    // An unmatched mount leaves fileSystem empty rather than failing the whole query.
    if (std::optional<MountEntry> mount = FindMount(st.st_dev)) {
        space.fileSystem = mount->fileSystem;
    }
    // f_bfree also counts blocks reserved for root, unlike f_bavail. Each block count is
    // multiplied by the fragment size in 64 bits, so 1000 blocks of 4096 bytes give 4096000.
    space.totalFree = static_cast<uint64_t>(vfs.f_bfree) * vfs.f_frsize;
    space.total = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    return space;
}

DriveKind DriveKindOf(const std::string& fileSystem, bool removableDevice) {
    static const std::set<std::string> kRam{"tmpfs", "ramfs"};
    static const std::set<std::string> kRemote{"nfs",   "nfs4",  "cifs",       "smb3",
                                               "smbfs", "sshfs", "fuse.sshfs", "9p"};
    static const std::set<std::string> kOptical{"iso9660", "udf"};
    if (fileSystem.empty()) {
        return DriveKind::Unknown;
    }
    if (kRam.count(fileSystem) != 0) {
        return DriveKind::RamDisk;
    }
    if (kRemote.count(fileSystem) != 0) {
        return DriveKind::Remote;
    }
    if (kOptical.count(fileSystem) != 0) {
        return DriveKind::Optical;
    }
    // The removable flag is consulted only for types in none of the three sets, so a tmpfs never
    // counts as removable.
    return removableDevice ? DriveKind::Removable : DriveKind::Fixed;
}

DriveKind QueryDriveKind(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        // NoRoot means the path itself cannot be examined, while Unknown below means it exists but
        // its mount was not found.
        return DriveKind::NoRoot;
    }
    const std::optional<MountEntry> mount = FindMount(st.st_dev);
    if (!mount) {
        return DriveKind::Unknown;
    }
    return DriveKindOf(mount->fileSystem, IsRemovableDevice(st.st_dev));
}

}  // namespace zv::platform
