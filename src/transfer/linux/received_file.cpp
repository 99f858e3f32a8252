// ReceivedFile on POSIX: folders entered with openat(O_DIRECTORY | O_NOFOLLOW), the data in a
// file created with O_CREAT | O_EXCL | O_NOFOLLOW, put in place with renameat2(RENAME_NOREPLACE)
// or, where the file system lacks it, link + unlink (which never replaces either).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/file_system.h"
#include "transfer/received_file.h"

namespace zv::transfer {
namespace {

// A name the temporary file may use: short enough for the longest wanted name plus its suffix.
constexpr size_t kTempStemBytes = 200;
constexpr int kMaxNameTries = 10000;

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void Reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }
    // Closes and reports whether closing succeeded.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// True when anything (a dangling link too) has that name in the folder.
bool Taken(int dirFd, const std::string& name) {
    struct stat st {};
    return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// Cuts a UTF-8 text to at most n bytes without splitting a character.
std::string CutUtf8(const std::string& text, size_t n) {
    if (text.size() <= n) {
        return text;
    }
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
        --n;
    }
    return text.substr(0, n);
}

// Puts from in place as to without ever replacing an entry called to.
bool RenameNoReplace(int dirFd, const std::string& from, const std::string& to) {
    if (::renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return false;
    }
    if (::linkat(dirFd, from.c_str(), dirFd, to.c_str(), 0) != 0) {
        return false;
    }
    ::unlinkat(dirFd, from.c_str(), 0);
    return true;
}

}  // namespace

struct ReceivedFile::Handles {
    Fd folder;
    Fd file;
    std::string tempName;  // empty once committed or removed

    ~Handles() {
        file.Reset();
        if (!tempName.empty() && folder.get() >= 0) {
            ::unlinkat(folder.get(), tempName.c_str(), 0);
        }
    }
};

std::string NumberedName(const std::string& name, int n) {
    if (n <= 1) {
        return name;
    }
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) {
        dot = name.size();
    }
    return name.substr(0, dot) + " (" + std::to_string(n) + ")" + name.substr(dot);
}

ReceivedFile::ReceivedFile(const std::string& root, const std::string& relative)
    : handles_(std::make_unique<Handles>()) {
    // The root is the user's choice of folder (it may itself be reached through a link).
    if (!platform::CreateDirectoryTree(root)) {
        return;
    }
    handles_->folder.Reset(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handles_->folder.get() < 0) {
        return;
    }
    folderPath_ = root.empty() || root.back() == '/' ? root : root + "/";
    // Every level below it is entered without following a link.
    size_t start = 0;
    for (size_t slash = relative.find('/'); slash != std::string::npos;
         start = slash + 1, slash = relative.find('/', start)) {
        const std::string level = relative.substr(start, slash - start);
        if (::mkdirat(handles_->folder.get(), level.c_str(), 0777) != 0 && errno != EEXIST) {
            handles_->folder.Reset();
            return;
        }
        const int next = ::openat(handles_->folder.get(), level.c_str(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        handles_->folder.Reset(next);
        if (next < 0) {
            return;
        }
        folderPath_ += level + "/";
    }
    wanted_ = relative.substr(start);
    if (wanted_.empty()) {
        handles_->folder.Reset();
        errno = EINVAL;
        return;
    }
    const int dirFd = handles_->folder.get();
    NextFreeName(1);

    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        std::string temp = "." + CutUtf8(wanted_, kTempStemBytes) + ".zvpart-" + suffix;
        const int fd = ::openat(dirFd, temp.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            handles_->file.Reset(fd);
            handles_->tempName = std::move(temp);
            return;
        }
        if (errno != EEXIST) {
            return;
        }
    }
}

ReceivedFile::~ReceivedFile() = default;

void ReceivedFile::NextFreeName(int from) {
    for (number_ = from; number_ < kMaxNameTries; ++number_) {
        name_ = NumberedName(wanted_, number_);
        if (!Taken(handles_->folder.get(), name_)) {
            break;
        }
    }
    name_ = NumberedName(wanted_, number_);
    path_ = folderPath_ + name_;
}

bool ReceivedFile::ok() const {
    return handles_->file.get() >= 0;
}

bool ReceivedFile::Write(const char* data, size_t n) {
    while (n > 0) {
        const ssize_t written = ::write(handles_->file.get(), data, n);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        n -= static_cast<size_t>(written);
    }
    return true;
}

bool ReceivedFile::Commit() {
    if (!ok() || !handles_->file.Close()) {
        return false;  // a failed close can mean lost data (a full disk over NFS, say)
    }
    const int dirFd = handles_->folder.get();
    while (number_ <= kMaxNameTries) {
        if (RenameNoReplace(dirFd, handles_->tempName, name_)) {
            handles_->tempName.clear();
            path_ = folderPath_ + name_;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
        // Taken since the file was started (another upload of the same name): the next free.
        NextFreeName(number_ + 1);
    }
    return false;
}

}  // namespace zv::transfer
