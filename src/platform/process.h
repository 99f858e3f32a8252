#pragma once

#include <string>

#include "platform/service.h"

namespace zv::platform {

/// Windows show commands, passed on where they have a meaning.
inline constexpr int kShowHide = 0;
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMinimized = 2;
inline constexpr int kShowMaximized = 3;

/// One start of another program.
struct RunRequest {
    std::string file{};        ///< the program (or document, for verb "open") to start
    std::string parameters{};  ///< command-line parameters, split with shell quoting rules
    std::string verb{};        ///< "" or "open": start it; "runas": start it elevated (pkexec)
    int showCommand = kShowNormal;
    bool wait = false;  ///< wait for the process to end and read its exit code
};

/// Outcome of RunProgram.
struct RunResult {
    bool started = false;
    int exitCode = -1;  ///< the exit code when waited for, else -1
};

/// Starts other programs: working directory = the target's folder; "runas" puts pkexec in
/// front; "open" (or no verb) on a document, a folder or an address opens it with the desktop's
/// default application, never waited for. A bare program name is looked up in PATH. Other
/// verbs, missing targets and broken parameter quoting start nothing. The show command has no
/// meaning for a started program and is ignored.
class ProgramRunner {
public:
    virtual ~ProgramRunner() = default;
    virtual RunResult Run(const RunRequest& request) = 0;
};

/// Starts a program through the installed runner.
inline RunResult RunProgram(const RunRequest& request) {
    return ServiceSeam<ProgramRunner>::Get().Run(request);
}

}  // namespace zv::platform
