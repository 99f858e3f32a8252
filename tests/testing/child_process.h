#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace zv::testing {

/// A program started by a test, with its standard error captured to a file. Killed (SIGKILL)
/// at the end if it is still running.
class ChildProcess {
public:
    /// Starts argv[0] with the arguments; environment = this process's, with `set` applied
    /// (an empty value removes the variable).
    ChildProcess(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& set = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Waits for the end; the exit code, 128 + signal, or -1 on time-out.
    int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    /// Sends a signal.
    void Signal(int signal) const;
    /// Everything written to standard error so far.
    std::string StandardError() const;

private:
    pid_t pid_ = -1;
    std::string errorFile_;
};

}  // namespace zv::testing
