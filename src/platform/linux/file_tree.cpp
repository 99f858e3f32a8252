/*
 * Walks, measures and copies folder trees and queries and changes single files on Linux. ReadNames
 * lists a folder in sorted order, and ListFolder turns each name into a WalkEntry using lstat and
 * then stat. FolderTreeSize sums file sizes by recursing through ListFolder. CopyFolderTree
 * recreates directories, copies regular files with CopyFileOver and recreates symbolic links, with
 * every recursion bounded by kMaxDepth. Files are opened non-blocking and without becoming a
 * controlling terminal, and kind checks keep devices and pipes from being read or written.
 */
#include "platform/file_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

namespace zv::platform {
namespace {

// Deeper trees than this are not walked (a loop of bind mounts, or a hostile tree).
constexpr int kMaxDepth = 256;

// Owns a file descriptor and closes it on destruction. It cannot be copied, so the descriptor is
// closed only once.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

// Avoids a doubled slash when the folder already ends with one: "/a/" and "b" give "/a/b". An
// empty folder gives "/b".
std::string Join(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

// Reads every name of a folder (sorted) so that listings come out in a stable order.
bool ReadNames(const std::string& folder, std::vector<std::string>& names) {
    // Names are appended to whatever the vector already holds, and the sort covers all of them.
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) {
        return false;
    }
    while (dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return true;
}

// Resumes after partial writes and signal interruptions; a zero-byte write counts as failure.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Returns false only when this folder is too deep or cannot be listed. Results from subfolders are
// ignored, so a failing subfolder only leaves its files uncounted.
bool TreeSize(const std::string& folder, int depth, uint64_t& total) {
    if (depth > kMaxDepth) {
        return false;
    }
    return ListFolder(folder, [&](const WalkEntry& e) {
        if (e.kind == WalkEntry::Kind::File) {
            total += e.size;
        } else if (e.kind == WalkEntry::Kind::Folder) {
            // ListFolder never reports a link to a folder as Folder, so such links are not
            // descended into.
            TreeSize(Join(folder, e.name), depth + 1, total);
        }
        return true;
    });
}

// Copies the directory into target, which may already exist as a directory. The first failing
// entry stops the whole copy and leaves whatever was copied so far.
bool CopyTreeAt(const std::string& source, const std::string& target, int depth) {
    if (depth > kMaxDepth) {
        return false;
    }
    struct stat st {};
    // lstat keeps a link to a directory from being taken as the source folder.
    if (lstat(source.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    if (mkdir(target.c_str(), 0755) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat targetSt {};
    // Checking again after mkdir refuses a target that already existed as a file or a link.
    if (lstat(target.c_str(), &targetSt) != 0 || !S_ISDIR(targetSt.st_mode)) {
        return false;
    }
    std::vector<std::string> names;
    if (!ReadNames(source, names)) {
        return false;
    }
    for (const std::string& name : names) {
        const std::string from = Join(source, name);
        const std::string to = Join(target, name);
        struct stat entry {};
        if (lstat(from.c_str(), &entry) != 0) {
            return false;
        }
        if (S_ISDIR(entry.st_mode)) {
            if (!CopyTreeAt(from, to, depth + 1)) {
                return false;
            }
        } else if (S_ISREG(entry.st_mode)) {
            if (!CopyFileOver(from, to)) {
                return false;
            }
        } else if (S_ISLNK(entry.st_mode)) {
            std::string link(4096, '\0');
            const ssize_t n = readlink(from.c_str(), link.data(), link.size());
            if (n < 0) {
                return false;
            }
            // readlink does not terminate its text, so the string is cut to the returned length.
            link.resize(static_cast<size_t>(n));
            // Any entry already at the target name is removed first, because symlink fails on an
            // existing name. A failed unlink is left for symlink to report.
            unlink(to.c_str());
            if (symlink(link.c_str(), to.c_str()) != 0) {
                return false;
            }
        }
        // Devices, pipes and sockets are not copied: reading them could block for ever.
    }
    return true;
}

}  // namespace

// Entries that lstat cannot read are still reported, with default kind, size and time. Returns
// false only when the folder cannot be read, and true even when the callback stops the walk early.
bool ListFolder(const std::string& folder, const std::function<bool(const WalkEntry&)>& onEntry) {
    std::vector<std::string> names;
    if (!ReadNames(folder, names)) {
        return false;
    }
    for (std::string& name : names) {
        WalkEntry entry;
        const std::string path = Join(folder, name);
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0) {
            const bool link = S_ISLNK(st.st_mode);
            // A link is described by its target, except that a link to a folder is never a Folder.
            // A dangling link gets mode 0, so it becomes neither kind.
            if (link && stat(path.c_str(), &st) != 0) {
                st.st_mode = 0;  // a dangling link
            }
            if (S_ISREG(st.st_mode)) {
                entry.kind = WalkEntry::Kind::File;
                entry.size = static_cast<uint64_t>(st.st_size);
            } else if (S_ISDIR(st.st_mode) && !link) {
                entry.kind = WalkEntry::Kind::Folder;
            }
            // Only whole seconds are kept.
            entry.modified = st.st_mtim.tv_sec;
        }
        // The names vector is not used again, so each name is moved into its entry.
        entry.name = std::move(name);
        if (!onEntry(entry)) {
            break;
        }
    }
    return true;
}

std::optional<uint64_t> FolderTreeSize(const std::string& folder) {
    uint64_t total = 0;
    if (!TreeSize(folder, 0, total)) {
        return std::nullopt;
    }
    return total;
}

std::optional<timespec> ModifiedTime(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    // stat follows links, so a link yields its target's time.
    return st.st_mtim;
}

bool IsLink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Only files and folders are opened: opening a device or a pipe can wait or act on hardware.
bool CanOpenForReading(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        return false;
    }
    // O_NONBLOCK keeps the open from waiting, and O_NOCTTY keeps a terminal from becoming the
    // controlling one. The descriptor is closed at once because only the success of the open
    // matters.
    Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return fd.ok();
}

std::optional<uint64_t> OpenedFileSize(const std::string& path) {
    struct stat before {};
    if (stat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) {
        return std::nullopt;
    }
    Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    // The kind is checked again on the opened descriptor, since the path may have been replaced
    // after the first stat. The size comes from the file that was actually opened.
    if (!fd.ok() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(st.st_size);
}

bool SetReadOnly(const std::string& path, bool readOnly) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return false;
    }
    // Making a file read-only clears all three write bits; making it writable adds back only the
    // owner's.
    const mode_t wanted =
        readOnly ? (st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
    // Only the permission bits are compared and set, and chmod is skipped when nothing would
    // change.
    if ((wanted & 07777) == (st.st_mode & 07777)) {
        return true;
    }
    return chmod(path.c_str(), wanted & 07777) == 0;
}

// Copies a regular source over the target, giving the target the source's permission bits plus
// owner write.
bool CopyFileOver(const std::string& source, const std::string& target) {
    Fd in(open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!in.ok() || fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    struct stat existing {};
    if (lstat(target.c_str(), &existing) == 0) {
        // The same device and inode means both names refer to one file, and truncating the target
        // would then erase the source.
        if (existing.st_dev == st.st_dev && existing.st_ino == st.st_ino) {
            return true;  // the same file under another name
        }
        if (!S_ISREG(existing.st_mode)) {
            return false;  // never write through a link, into a pipe or a device
        }
        if ((existing.st_mode & S_IWUSR) == 0) {
            // A read-only target is made writable so that the open below can truncate it; a
            // failure here shows up at the open.
            chmod(target.c_str(), existing.st_mode | S_IWUSR);
        }
    }
    Fd out(open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                (st.st_mode & 0777) | S_IWUSR));
    if (!out.ok()) {
        return false;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(in.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        if (!WriteAll(out.get(), buffer, static_cast<size_t>(n))) {
            return false;
        }
    }
    // fchmod also sets the permissions of a target that already existed, where open kept its old
    // mode.
    fchmod(out.get(), (st.st_mode & 0777) | S_IWUSR);
    return true;
}

bool CopyFolderTree(const std::string& source, const std::string& target) {
    return CopyTreeAt(source, target, 0);
}

bool DeleteFileEntry(const std::string& path) {
    struct stat st {};
    // Folders are refused, while links, pipes and other entries are unlinked as they are.
    if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return false;
    }
    if (S_ISREG(st.st_mode)) {
        // Only regular files get owner write back, so a link's target is never changed.
        SetReadOnly(path, false);
    }
    return unlink(path.c_str()) == 0;
}

}  // namespace zv::platform
