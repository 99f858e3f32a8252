/*
 * Tests RunProgram, which takes a file, a parameter string, a verb, a show mode and a wait flag.
 * It reports whether the program started and, when waited for, its exit code. Shell scripts
 * written to temporary folders record their working folder, arguments or open descriptors in files
 * the test reads, and WaitForFile polls such files when nothing was waited for. The cases cover
 * exit codes and signals, parameter quoting, refused requests, elevation through a pkexec found on
 * PATH, inherited descriptors and zombies, and handing documents and addresses to the default
 * application.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "testing/temp_dir.h"

namespace zv::platform {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

void WriteScript(const std::string& path, const std::string& body) {
    WriteFile(path, "#!/bin/sh\n" + body);
    // An ASSERT in a void helper returns only from the helper. The calling test goes on and fails
    // later, when the script cannot run.
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

// The file's content once a writer has finished it with "end\n"; "<timeout>" after 10 s.
std::string WaitForFile(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = ReadFile(path);
        // Every script writes "end" last, so a file read while it is still being written is not
        // taken as the result.
        if (text.size() >= 4 && text.compare(text.size() - 4, 4, "end\n") == 0) {
            return text;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "<timeout>";
}

// True when this process has no child left, not even a zombie.
bool NoChildren() {
    int status = 0;
    // WNOHANG keeps the check from blocking. ECHILD means there is no child at all, while 0 would
    // mean a running child and a pid an unreaped one.
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    // name_ keeps the pointer it is given, so the name must outlive the object; the callers here
    // pass string literals.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            saved_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (saved_) {
            setenv(name_, saved_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(ProgramRunnerTest, WaitReturnsTheExitCode) {
    TempDir dir;
    const struct {
        const char* body;
        int exitCode;
    } kCases[] = {
        {"exit 0\n", 0}, {"exit 7\n", 7}, {"kill -TERM $$\n", 128 + 15},  // killed by a signal
    };
    for (const auto& c : kCases) {
        WriteScript(dir / "prog", c.body);
        // The fields are file, parameters, verb, show mode and wait. The killed script reports 128
        // + 15 = 143, the shell's value for death by SIGTERM.
        const RunResult result = RunProgram({dir / "prog", "", "", kShowNormal, true});
        EXPECT_TRUE(result.started) << c.body;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.body;
    }
    // Without waiting, the exit code stays -1 even though the program started.
    const RunResult notWaited = RunProgram({dir / "prog", "", "open", kShowHide, false});
    EXPECT_TRUE(notWaited.started);
    EXPECT_EQ(notWaited.exitCode, -1);
}

TEST(ProgramRunnerTest, RunsInTheTargetsFolderWithShellQuotedParameters) {
    TempDir dir;
    const std::string folder = dir / "my folder";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // The script writes to ../out, so the first line of out shows that the working folder was the
    // script's own folder, space included.
    WriteScript(folder + "/prog",
                "{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; echo end; } > ../out\n");
    const RunResult result =
        RunProgram({folder + "/prog", "-z \"C:/a b\" 'it''s' plain \"\" x\\ y \"q\\\"q\"", "",
                    kShowNormal, true});
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(ReadFile(dir / "out"),
              folder + "\n[-z]\n[C:/a b]\n[its]\n[plain]\n[]\n[x y]\n[q\"q]\nend\n");

    // Broken quoting starts nothing.
    EXPECT_FALSE(RunProgram({folder + "/prog", "\"unterminated", "", kShowNormal, true}).started);
}

TEST(ProgramRunnerTest, WhatCannotRunIsNotStarted) {
    TempDir dir;
    WriteFile(dir / "data.bin", "not a program");
    // Each request fails to start and keeps exit code -1. The cases are a missing file, an empty
    // name, elevating a missing file or a non-program, an unknown verb, and a bare name found
    // nowhere.
    const RunRequest kCases[] = {
        {dir / "missing", "", "", kShowNormal, true},
        {"", "", "", kShowNormal, true},
        {dir / "missing", "", "runas", kShowNormal, true},
        {dir / "data.bin", "", "runas", kShowNormal, true},  // elevating a document
        {dir / "data.bin", "", "print", kShowNormal, true},  // a verb we do not know
        {"zv-no-such-program-anywhere", "", "", kShowNormal, true},
    };
    for (const RunRequest& request : kCases) {
        const RunResult result = RunProgram(request);
        EXPECT_FALSE(result.started) << request.file << " " << request.verb;
        EXPECT_EQ(result.exitCode, -1);
    }
}

TEST(ProgramRunnerTest, RunAsPutsPkexecInFront) {
    TempDir dir;
    const std::string bin = dir / "bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
    // A stand-in for pkexec that records how it was called, then runs the program.
    WriteScript(bin + "/pkexec", "{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; echo end; } > " +
                                     dir.path() + "/pkexec.log\nshift\nexec \"$@\"\n");
    ASSERT_EQ(mkdir((dir / "app").c_str(), 0700), 0);
    WriteScript(dir / "app/setup", "exit 3\n");
    // Putting bin first on PATH makes this script the pkexec that RunProgram finds.
    ScopedEnv path("PATH", bin + ":" + std::getenv("PATH"));

    const RunResult result =
        RunProgram({dir / "app/setup", "-z \"a b\"", "RunAs", kShowNormal, true});
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 3);
    // The log shows pkexec started in the program's folder with --keep-cwd first, then the full
    // program path, then the split parameters.
    EXPECT_EQ(ReadFile(dir / "pkexec.log"),
              dir / "app\n[--keep-cwd]\n[" + dir / "app/setup]\n[-z]\n[a b]\nend\n");

    // Without pkexec nothing can be elevated.
    ScopedEnv noPkexec("PATH", dir / "app");
    EXPECT_FALSE(RunProgram({dir / "app/setup", "", "runas", kShowNormal, true}).started);
}

TEST(ProgramRunnerTest, ChildrenInheritNoDescriptorAndLeaveNoZombie) {
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);  // deliberately without close-on-exec
    // The duplicate, at descriptor 50 or above, also lacks close-on-exec, so it would appear in
    // the child's listing if it were inherited.
    const int high = fcntl(fds[0], F_DUPFD, 50);
    ASSERT_GE(high, 50);
    WriteScript(dir / "prog", "{ ls /proc/$$/fd; echo end; } > out\n");

    ASSERT_TRUE(RunProgram({dir / "prog", "", "", kShowNormal, false}).started);
    EXPECT_TRUE(NoChildren()) << "a child not waited for must not stay our child";
    const std::string listing = WaitForFile(dir / "out");
    ASSERT_NE(listing, "<timeout>");
    // The leading newline makes the search match a whole line, so descriptor 5 is not found inside
    // 50.
    EXPECT_EQ(("\n" + listing).find("\n" + std::to_string(high) + "\n"), std::string::npos)
        << listing;
    close(fds[0]);
    close(fds[1]);
    close(high);
}

// "open" on a document or an address goes to the desktop's default application, here a
// handler registered in a private data folder.
TEST(ProgramRunnerTest, OpenUsesTheDefaultApplication) {
    testing::TempHome home;
    const std::string dataHome = home.home() + "/.local";
    // GLib fixes the user data folder on first use, so the handler can only be registered if that
    // folder already points into this temporary home.
    if (g_get_user_data_dir() != dataHome) {
        GTEST_SKIP() << "GLib fixed its data folder before this test";
    }
    const std::string apps = dataHome + "/applications";
    ASSERT_EQ(mkdir(apps.c_str(), 0700), 0);
    const std::string handler = home.root() + "/handler";
    const std::string log = home.root() + "/opened";
    WriteScript(handler, "{ echo \"$1\"; echo end; } > " + log + "\n");
    // The desktop file claims the zvtest scheme and plain text, and mimeapps.list makes it the
    // default for both.
    WriteFile(apps + "/zvtest-handler.desktop",
              "[Desktop Entry]\nType=Application\nName=zv test handler\nExec=" + handler +
                  " %u\nMimeType=x-scheme-handler/zvtest;text/plain;\n");
    WriteFile(home.home() + "/.config/mimeapps.list",
              "[Default Applications]\nx-scheme-handler/zvtest=zvtest-handler.desktop\n"
              "text/plain=zvtest-handler.desktop\n");

    const RunResult address = RunProgram({"zvtest://hello/world", "", "open", kShowNormal, true});
    EXPECT_TRUE(address.started);
    EXPECT_EQ(address.exitCode, -1) << "an opened document is not waited for";
    EXPECT_EQ(WaitForFile(log), "zvtest://hello/world\nend\n");
    unlink(log.c_str());

    WriteFile(home.root() + "/notes.txt", "plain text\n");
    // An empty verb on a document that is not a program also goes to the default application.
    EXPECT_TRUE(RunProgram({home.root() + "/notes.txt", "", "", kShowNormal, false}).started);
    EXPECT_NE(WaitForFile(log).find("notes.txt\n"), std::string::npos);

    // No application handles zvnothing, so nothing starts.
    EXPECT_FALSE(RunProgram({"zvnothing://x", "", "open", kShowNormal, false}).started)
        << "no application for the address";
    // Launching through the default application leaves no child of this process behind.
    EXPECT_TRUE(NoChildren());
}

}  // namespace
}  // namespace zv::platform
