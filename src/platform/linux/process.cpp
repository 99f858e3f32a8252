#include "platform/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

#include "base/debug_output.h"
#include "base/strings.h"
#include "platform/file_system.h"
#include "platform/linux/glib_ptr.h"

namespace zv::platform {
namespace {

enum class Verb { Open, RunAs };

std::optional<Verb> ParseVerb(const std::string& verb) {
    if (verb.empty() || base::EqualsIgnoreCase(verb, "open")) {
        return Verb::Open;
    }
    if (base::EqualsIgnoreCase(verb, "runas")) {
        return Verb::RunAs;
    }
    return std::nullopt;
}

// The parameters split with shell quoting rules; nothing when the quoting is broken.
std::optional<std::vector<std::string>> SplitParameters(const std::string& parameters) {
    if (base::Trim(parameters).empty()) {
        return std::vector<std::string>{};
    }
    gint argc = 0;
    gchar** argv = nullptr;
    GError* rawError = nullptr;
    if (!g_shell_parse_argv(parameters.c_str(), &argc, &argv, &rawError)) {
        GErrorPtr error(rawError);
        base::DebugOutput("RunProgram: cannot split the parameters: " + ErrorText(error));
        return std::nullopt;
    }
    GTextArray owned(argv);
    return std::vector<std::string>(argv, argv + argc);
}

// The target as an absolute path: a bare name is looked up in PATH, a relative path is taken
// from the current folder.
std::string AbsoluteTarget(const std::string& file) {
    if (file.find('/') == std::string::npos) {
        GText found(g_find_program_in_path(file.c_str()));
        if (found) {
            return found.get();
        }
    }
    GText absolute(g_canonicalize_filename(file.c_str(), nullptr));
    return absolute.get();
}

// An address such as "http://..." or "mailto:..." rather than a file name (a one-letter
// scheme would be a drive letter).
bool IsAddress(const std::string& file) {
    const char* scheme = g_uri_peek_scheme(file.c_str());  // interned, not to be freed
    return scheme != nullptr && std::string_view(scheme).size() > 1;
}

// Opens an address with the desktop's default application for it; not waited for.
RunResult OpenWithDefaultApplication(const std::string& uri) {
    GError* rawError = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &rawError)) {
        GErrorPtr error(rawError);
        base::DebugOutput("RunProgram: no application opens " + uri + ": " + ErrorText(error));
        return {};
    }
    return {true, -1};
}

int ExitCodeOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    if (WIFSIGNALED(waitStatus)) {
        return 128 + WTERMSIG(waitStatus);
    }
    return -1;
}

// Starts argv in the folder; GLib closes every other descriptor in the child. A process not
// waited for is started through an intermediate child (GLib does this when it is not asked to
// leave the reaping to us), so it never lingers as a zombie, with or without a main loop.
RunResult Spawn(const std::vector<std::string>& args, const std::string& folder, bool wait) {
    std::vector<gchar*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) {
        argv.push_back(const_cast<gchar*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    GError* rawError = nullptr;
    RunResult result;
    if (wait) {
        gint waitStatus = 0;
        result.started =
            g_spawn_sync(folder.c_str(), argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr,
                         nullptr, nullptr, &waitStatus, &rawError) != FALSE;
        if (result.started) {
            result.exitCode = ExitCodeOf(waitStatus);
        }
    } else {
        result.started = g_spawn_async(folder.c_str(), argv.data(), nullptr, G_SPAWN_DEFAULT,
                                       nullptr, nullptr, nullptr, &rawError) != FALSE;
    }
    GErrorPtr error(rawError);
    if (!result.started) {
        base::DebugOutput("RunProgram: cannot start " + args.front() + ": " + ErrorText(error));
    }
    return result;
}

class LinuxProgramRunner final : public ProgramRunner {
public:
    RunResult Run(const RunRequest& request) override {
        const auto verb = ParseVerb(request.verb);
        if (!verb) {
            base::DebugOutput("RunProgram: unknown verb " + request.verb);
            return {};
        }
        if (request.file.empty()) {
            return {};
        }
        const std::string target = AbsoluteTarget(request.file);
        const FileKind kind = GetFileKind(target);
        if (kind == FileKind::Missing) {
            if (*verb == Verb::Open && IsAddress(request.file)) {
                return OpenWithDefaultApplication(request.file);
            }
            base::DebugOutput("RunProgram: no such file " + request.file);
            return {};
        }
        const bool executable = kind == FileKind::Regular && access(target.c_str(), X_OK) == 0;
        if (!executable) {
            if (*verb == Verb::RunAs) {
                base::DebugOutput("RunProgram: cannot elevate what is not a program: " + target);
                return {};
            }
            GText uri(g_filename_to_uri(target.c_str(), nullptr, nullptr));
            return uri ? OpenWithDefaultApplication(uri.get()) : RunResult{};
        }
        auto args = SplitParameters(request.parameters);
        if (!args) {
            return {};
        }
        args->insert(args->begin(), target);
        if (*verb == Verb::RunAs) {
            GText pkexec(g_find_program_in_path("pkexec"));
            if (!pkexec) {
                base::DebugOutput("RunProgram: pkexec is not installed; cannot elevate " + target);
                return {};
            }
            // --keep-cwd (polkit 121 and later) keeps the target's folder as working directory.
            args->insert(args->begin(), {pkexec.get(), "--keep-cwd"});
        }
        GText folder(g_path_get_dirname(target.c_str()));
        return Spawn(*args, folder.get(), request.wait);
    }
};

}  // namespace

template <>
ProgramRunner& ServiceSeam<ProgramRunner>::DefaultInstance() {
    static LinuxProgramRunner instance;
    return instance;
}

}  // namespace zv::platform
