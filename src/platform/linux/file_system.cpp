/*
 * Linux implementations of file queries and changes: kind, attributes, write time, size, directory
 * creation, writability probes, free space, tree removal and whole-file reading and writing. The
 * queries use stat and map POSIX modes onto a small attribute set (directory, archive, read-only).
 * They also express times as 100-ns ticks since 1601, split into two 32-bit words.
 * FallbackSaveFolder combines FreeSpace and IsWritableFolder to choose among the home folder and
 * local mounts. RemoveTree walks through open directory descriptors via RemoveTreeAt, and
 * WriteFileAtomically writes a sibling temporary file and renames it over the target.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <mntent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <set>

#include "base/strings.h"
#include "platform/paths.h"

namespace zv::platform {
namespace {

// 100-ns ticks between 1601-01-01 and 1970-01-01.
constexpr uint64_t kEpochDifferenceTicks = 116444736000000000ULL;

// A lone "/" is kept, so "/" stays "/" and "a//" becomes "a". An empty string stays empty.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Closes the descriptor when it leaves scope; a negative value is left alone.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

// Removes one entry relative to an open parent directory without following links. A file or link
// is unlinked, and a directory is emptied first. Returns true when the entry is gone, including
// when it was already missing.
bool RemoveTreeAt(int parentFd, const std::string& name, int depth) {
    struct stat st {};
    if (fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISDIR(st.st_mode)) {
        return unlinkat(parentFd, name.c_str(), 0) == 0;
    }
    if (depth > 4096) {
        return false;  // a tree this deep is not ours to walk
    }
    // Adds owner read, write and search rights so that a read-only directory can be listed and its
    // children unlinked. A failure here is ignored and shows up at the open or the unlink.
    fchmodat(parentFd, name.c_str(), st.st_mode | S_IRWXU, 0);
    // O_NOFOLLOW refuses a directory that was swapped for a link after the fstatat check.
    const int fd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // On success the DIR owns fd and closedir releases it, which is why fd is closed by hand only
    // when fdopendir fails.
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
    if (!dir) {
        close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = readdir(dir.get())) {
        const std::string child = entry->d_name;
        if (child == "." || child == "..") {
            continue;
        }
        // Every child is attempted even after a failure; ok records whether all of them succeeded.
        ok = RemoveTreeAt(dirfd(dir.get()), child, depth + 1) && ok;
    }
    // The directory stream is closed before the directory itself is removed.
    dir.reset();
    return unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0 && ok;
}

}  // namespace

FileKind GetFileKind(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        return FileKind::Missing;
    }
    if (S_ISREG(st.st_mode)) {
        return FileKind::Regular;
    }
    // Anything that exists and is neither a regular file nor a directory, such as a pipe or
    // socket, counts as a device. stat follows links, so a link reports its target.
    return S_ISDIR(st.st_mode) ? FileKind::Directory : FileKind::Device;
}

uint32_t GetFileAttributes(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return 0;
    }
    // Every non-directory carries the archive bit, and read-only reflects only the owner write
    // bit.
    uint32_t attributes = S_ISDIR(st.st_mode) ? kAttributeDirectory : kAttributeArchive;
    if ((st.st_mode & S_IWUSR) == 0) {
        attributes |= kAttributeReadOnly;
    }
    return attributes;
}

FileTimeWords GetLastWriteTime(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return {};
    }
    // Seconds are multiplied by 10^7 and nanoseconds divided by 100, then the 1601 offset is
    // added. An mtime of 0 s therefore gives kEpochDifferenceTicks itself.
    const uint64_t ticks = kEpochDifferenceTicks +
                           static_cast<uint64_t>(st.st_mtim.tv_sec) * 10000000ULL +
                           static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
    // The high word comes first, then the low word.
    return {static_cast<uint32_t>(ticks >> 32), static_cast<uint32_t>(ticks)};
}

uint64_t GetFileSize(const std::string& path) {
    struct stat st {};
    // Directories and failures both give 0, so a 0 result does not prove that an empty file
    // exists.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size)
                                                               : 0;
}

bool CreateSingleDirectory(const std::string& path) {
    const std::string dir = WithoutTrailingSlash(path);
    if (dir.empty()) {
        return false;
    }
    // An existing directory counts as success, but an existing file does not.
    return mkdir(dir.c_str(), 0755) == 0 || GetFileKind(dir) == FileKind::Directory;
}

bool CreateDirectoryTree(const std::string& path) {
    const std::string dir = WithoutTrailingSlash(path);
    if (dir.empty()) {
        return false;
    }
    // Starting at index 1 skips the leading slash of an absolute path. Each prefix is created in
    // turn and its failures are ignored; only the final CreateSingleDirectory decides the result.
    for (size_t pos = dir.find('/', 1); pos != std::string::npos; pos = dir.find('/', pos + 1)) {
        mkdir(dir.substr(0, pos).c_str(), 0755);
    }
    return CreateSingleDirectory(dir);
}

// Tests writability by actually creating and removing both a directory and a file, each under the
// first free numbered name.
bool IsWritableFolder(const std::string& folder) {
    const std::string base = base::WithTrailingSlash(folder);
    if (GetFileKind(base) != FileKind::Directory) {
        return false;
    }
    std::string dirName;
    for (int n = 1; n < 100000; ++n) {
        dirName = base + "zvtd" + std::to_string(n);
        if (GetFileKind(dirName) == FileKind::Missing) {
            break;
        }
    }
    std::string fileName;
    for (int m = 1; m < 100000; ++m) {
        fileName = base + "zvtf" + std::to_string(m);
        if (GetFileKind(fileName) == FileKind::Missing) {
            break;
        }
    }
    if (mkdir(dirName.c_str(), 0700) != 0 || rmdir(dirName.c_str()) != 0) {
        return false;
    }
    // O_EXCL makes the probe fail rather than touch a file that appeared after its name was
    // checked.
    const int fd = open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return unlink(fileName.c_str()) == 0;
}

uint64_t FreeSpace(const std::string& path) {
    struct statvfs vfs {};
    if (statvfs(path.c_str(), &vfs) != 0) {
        return 0;
    }
    // f_bavail counts only the space an unprivileged writer may use.
    return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

std::string FallbackSaveFolder() {
    // Candidates: the home folder, then every mount of a local, disk-backed file system.
    std::vector<std::string> candidates{HomeDirectory()};
    if (FILE* mounts = setmntent("/proc/self/mounts", "r")) {
        static const std::set<std::string> kLocal{"ext2",    "ext3", "ext4",     "xfs",  "btrfs",
                                                  "f2fs",    "vfat", "exfat",    "ntfs", "ntfs3",
                                                  "fuseblk", "jfs",  "reiserfs", "zfs"};
        while (mntent* entry = getmntent(mounts)) {
            if (kLocal.count(entry->mnt_type) != 0) {
                candidates.push_back(base::WithTrailingSlash(entry->mnt_dir));
            }
        }
        endmntent(mounts);
    }
    // One candidate per file system: the first folder found on it stands for it, so that two
    // folders sharing one file system never compete on a free-space figure that moves.
    std::string best;
    uint64_t bestFree = 0;
    std::set<dev_t> seen;
    // Candidates that cannot be stat-ed, are not directories, or share a device number with an
    // earlier one are skipped before any probing.
    for (const std::string& folder : candidates) {
        struct stat st {};
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            !seen.insert(st.st_dev).second) {
            continue;
        }
        const uint64_t free = FreeSpace(folder);
        // The first writable candidate is taken even with 0 free bytes. Later ones replace it only
        // with strictly more space, so a tie keeps the earlier one, such as home over a mount.
        if ((best.empty() || free > bestFree) && IsWritableFolder(folder)) {
            best = folder;
            bestFree = free;
        }
    }
    // When no candidate is writable, the home folder is returned without a probe.
    return best.empty() ? HomeDirectory() : best;
}

bool ClearReadOnly(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return false;
    }
    // Succeeds without any change when the owner may already write.
    return (st.st_mode & S_IWUSR) != 0 || chmod(path.c_str(), st.st_mode | S_IWUSR) == 0;
}

bool RemoveTree(const std::string& path) {
    const std::string target = WithoutTrailingSlash(path);
    if (target.empty()) {
        return false;
    }
    // AT_FDCWD makes a relative path resolve against the current directory.
    return RemoveTreeAt(AT_FDCWD, target, 0);
}

// Refuses anything but a regular file before bytes is touched. After a failed read, bytes may hold
// part of the content.
bool ReadFileBytes(const std::string& path, std::string& bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    FdCloser closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    bytes.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        bytes.append(buf, static_cast<size_t>(n));
    }
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
    // The process id in the temporary name keeps writers from different processes apart.
    const std::string temp = path + ".tmp" + std::to_string(getpid());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    {
        FdCloser closer{fd};
        size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // A write of 0 bytes counts as failure, which ends the loop instead of repeating it.
            ok = n > 0;
            done += n > 0 ? static_cast<size_t>(n) : 0;
        }
        // The data is flushed to disk before the rename, so the renamed file already holds its
        // bytes.
        ok = ok && fsync(fd) == 0;
    }
    // On any failure the temporary file is removed and the target is left as it was.
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace zv::platform
