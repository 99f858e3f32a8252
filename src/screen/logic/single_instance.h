#pragma once

#include <string>

namespace zv::screen {

/// Holds the one-running-copy lock of the tool: an exclusive lock on a file in the user's runtime
/// folder, released by the system when the process ends however it ends.
class SingleInstance {
public:
    /// Tries to take the lock at path; held() tells whether it was taken.
    explicit SingleInstance(const std::string& path);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool held() const { return fd_ >= 0; }
    /// The lock file: $XDG_RUNTIME_DIR/zvScreen.lock, else one under /tmp named by the user id.
    static std::string DefaultPath();

private:
    int fd_ = -1;
};

}  // namespace zv::screen
