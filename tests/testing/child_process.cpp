/*
 * Starts a program with its standard error sent to a temporary file and its standard input read
 * from /dev/null. The environment is this process's, with the given overrides applied. Wait polls
 * the child and reaps it. The destructor kills and reaps a child that was not reaped, then deletes
 * the file. pid_ of -1 means there is no child to touch, either because the spawn failed or
 * because the child has already been reaped.
 */
#include "testing/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "testing/temp_dir.h"

extern char** environ;

namespace zv::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& set) {
    char pattern[] = "/tmp/zvchild-XXXXXX";
    const int errorFd = mkstemp(pattern);
    errorFile_ = pattern;

    // A map, so names come out sorted and an override replaces an inherited value.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq != std::string::npos) {
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
    }
    for (const auto& [name, value] : set) {
        // An empty value unsets the variable, so no variable can be passed on as empty.
        if (value.empty()) {
            env.erase(name);
        } else {
            env[name] = value;
        }
    }
    std::vector<std::string> envText;
    for (const auto& [name, value] : env) {
        envText.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& e : envText) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    // Copied because spawning needs non-const char*; envText and args must stay alive until
    // posix_spawn returns.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& a : args) {
        argp.push_back(a.data());
    }
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // posix_spawn does no PATH search, so argv[0] must be a path to the program.
    if (posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Only the parent's descriptor is closed; the child keeps its own duplicate as standard error.
    close(errorFd);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    unlink(errorFile_.c_str());
}

// Polls every 10 ms without blocking. A child killed by SIGKILL (9) gives 128 + 9 = 137.
int ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) {
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // Reaped, so the destructor will not signal a process id that may have been reused.
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

void ChildProcess::Signal(int signal) const {
    if (pid_ > 0) {
        kill(pid_, signal);
    }
}

// Gives "<missing>" when the file cannot be opened.
std::string ChildProcess::StandardError() const {
    return ReadFile(errorFile_);
}

}  // namespace zv::testing
