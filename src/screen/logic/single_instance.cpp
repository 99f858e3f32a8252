/*
 * Takes a non-blocking exclusive flock on a per-user file and keeps the descriptor open for as
 * long as the lock should last.
 */
#include "screen/logic/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace zv::screen {

SingleInstance::SingleInstance(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A failed flock means another process holds the lock. fd_ becomes -1, so held() is false.
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string SingleInstance::DefaultPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0') {
        return std::string(runtime) + "/zvScreen.lock";
    }
    return "/tmp/zvScreen-" + std::to_string(::getuid()) + ".lock";
}

}  // namespace zv::screen
