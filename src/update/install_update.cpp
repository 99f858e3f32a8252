/*
 * Installs an update by unpacking a zip archive through minizip's unzip API into a target folder,
 * then starting the program zv found there. Extract first walks every entry and checks its name
 * with SafeEntryPath. Only when all entries pass does it remove the old viewer folder and write
 * anything. A second walk over the archive follows the saved list in the same order, creating
 * parent folders and writing each file piece by piece. InstallUpdate shows a message when
 * extraction fails and otherwise launches the program, hidden when asked.
 */
#include "update/install_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "base/debug_output.h"
#include "base/encoding.h"
#include "base/product.h"
#include "base/strings.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/process.h"

namespace zv::update {
namespace {

constexpr size_t kPieceSize = 4096;
// Bit 11 of the zip general-purpose flag marks a name stored as UTF-8. Other names are converted
// from GB18030.
constexpr unsigned long kUtf8NameFlag = 0x800;
constexpr unsigned long kMaxEntryName = 4096;

struct ZipCloser {
    void operator()(unzFile zip) const { unzClose(zip); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

struct Entry {
    std::string relative;  // safe path below the target, "/" at the end for a folder
    mode_t mode = 0644;
};

// The entry name as UTF-8 and its permission bits (from Unix archives; executables keep theirs).
bool ReadEntryInfo(unzFile zip, std::string& name, mode_t& mode) {
    unz_file_info64 info{};
    // The buffer is one byte larger than the size passed and zero-filled, so the name stays
    // terminated. A longer name is cut to kMaxEntryName bytes.
    std::vector<char> raw(kMaxEntryName + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, raw.data(), kMaxEntryName, nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
        return false;
    }
    const std::string bytes(raw.data(), std::min<unsigned long>(info.size_filename, kMaxEntryName));
    name = (info.flag & kUtf8NameFlag) != 0 ? bytes : base::Gb18030ToUtf8(bytes);
    // A high byte of 3 in "version made by" means a Unix host, whose st_mode sits in the top 16
    // bits of the external attributes. For example, 0100755 has S_IXUSR and gets 0755, while an
    // entry from any other host gets 0644.
    const bool fromUnix = (info.version >> 8) == 3;
    const mode_t unixMode = static_cast<mode_t>(info.external_fa >> 16);
    mode = fromUnix && (unixMode & S_IXUSR) != 0 ? 0755 : 0644;
    return true;
}

// Walks the whole archive first: a damaged or hostile archive changes nothing on disk.
bool ListEntries(unzFile zip, std::vector<Entry>& entries) {
    int rc = unzGoToFirstFile(zip);
    while (rc == UNZ_OK) {
        Entry entry;
        std::string name;
        if (!ReadEntryInfo(zip, name, entry.mode)) {
            return false;
        }
        if (!SafeEntryPath(name, entry.relative)) {
            base::DebugOutput("update archive entry refused: " + name);
            return false;
        }
        entries.push_back(std::move(entry));
        rc = unzGoToNextFile(zip);
    }
    // Any code other than end-of-list means a read error partway through the walk.
    return rc == UNZ_END_OF_LIST_OF_FILE;
}

bool CreateParents(const std::string& target, const std::string& relative) {
    // Each '/' marks a parent. For "a/b/c.txt" this makes target+"a" and then target+"a/b", and a
    // folder entry "a/b/" also makes "a/b" itself.
    for (size_t slash = relative.find('/'); slash != std::string::npos;
         slash = relative.find('/', slash + 1)) {
        const std::string folder = target + relative.substr(0, slash);
        if (platform::GetFileKind(folder) != platform::FileKind::Directory &&
            !platform::CreateSingleDirectory(folder)) {
            return false;
        }
    }
    return true;
}

bool ExtractCurrent(unzFile zip, const std::string& path, mode_t mode) {
    if (platform::IsRegularFile(path)) {
        platform::ClearReadOnly(path);
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        return false;
    }
    unlink(path.c_str());  // a replaced file gets a fresh inode, so a running program keeps its own
    // O_NOFOLLOW makes open fail when the last path component is a symbolic link.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    bool ok = fd >= 0;
    char piece[kPieceSize];
    while (ok) {
        const int n = unzReadCurrentFile(zip, piece, sizeof piece);
        if (n < 0) {
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            ok = write(fd, piece, static_cast<size_t>(n)) == n;
        }
    }
    if (fd >= 0) {
        // The close result is folded in so that an error reported only at close also fails the
        // entry.
        ok = close(fd) == 0 && ok;
    }
    // Closing checks the data against the archive's checksum.
    const int closeRc = unzCloseCurrentFile(zip);
    // unzCloseCurrentFile runs even after a write failure, so the entry is always closed.
    return ok && closeRc == UNZ_OK;
}

bool Extract(const std::string& archivePath, const std::string& targetDirectory) {
    const ZipHandle zip(unzOpen64(archivePath.c_str()));
    if (!zip) {
        return false;
    }
    std::vector<Entry> entries;
    if (!ListEntries(zip.get(), entries)) {
        return false;
    }
    const std::string target = base::WithTrailingSlash(targetDirectory);
    platform::RemoveTree(target + "viewer");
    if (!platform::CreateDirectoryTree(target)) {
        return false;
    }
    // The second walk assumes the archive order matches the list from ListEntries. rc is checked
    // at each step, so a failed move ends the install.
    int rc = unzGoToFirstFile(zip.get());
    for (const Entry& entry : entries) {
        if (rc != UNZ_OK || !CreateParents(target, entry.relative)) {
            return false;
        }
        // Folder entries and names that reduce to nothing, such as "./", only get their parents.
        if (!entry.relative.empty() && entry.relative.back() != '/') {
            if (!ExtractCurrent(zip.get(), target + entry.relative, entry.mode)) {
                base::DebugOutput("update entry not written: " + entry.relative);
                return false;
            }
        }
        rc = unzGoToNextFile(zip.get());
    }
    return true;
}

}  // namespace

std::string InstallFailureText() {
    return "自动升级失败,请确认没有正在使用泽维程序\n或者您可以官网下载安装: " +
           std::string(base::kProductDownloadAddress);
}

bool SafeEntryPath(const std::string& name, std::string& relative) {
    std::string normalized = name;
    for (char& c : normalized) {
        if (c == '\\') {
            c = '/';
        }
    }
    // Refuses absolute names and drive-prefixed ones such as "C:x".
    if (normalized.empty() || normalized.front() == '/' ||
        (normalized.size() >= 2 && normalized[1] == ':')) {
        return false;
    }
    relative.clear();
    // Example: "a\\.\\b//c" becomes "a/./b//c", whose parts give "a/b/c/". Any ".." part refuses
    // the whole name.
    for (const std::string& part : base::Split(normalized, '/')) {
        if (part == "..") {
            return false;
        }
        if (part.empty() || part == ".") {
            continue;
        }
        relative += part + "/";
    }
    // The trailing slash stays only for names ending in '/', so "dir/" stays a folder.
    if (!relative.empty() && normalized.back() != '/') {
        relative.pop_back();
    }
    return true;
}

bool InstallUpdate(const std::string& archivePath, const std::string& targetDirectory,
                   bool hidden) {
    if (!Extract(archivePath, targetDirectory)) {
        platform::ShowMessage(InstallFailureText(), "升级失败");
        return false;
    }
    platform::RunRequest run;
    run.file = base::WithTrailingSlash(targetDirectory) + "zv";
    run.parameters = hidden ? "-h" : "";
    run.showCommand = hidden ? platform::kShowHide : platform::kShowNormal;
    // A failed launch is only logged, and the install still returns true because the files are in
    // place.
    if (!platform::RunProgram(run).started) {
        base::DebugOutput("could not start " + run.file);
    }
    return true;
}

}  // namespace zv::update
