// The file toolbox from a page under a private X server with a window manager and a private
// session bus: a listing, fingerprints, free space, the file manager reached over the bus, the
// real file chooser driven by xdotool, and another program's window brought to the front.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "page_test.h"

namespace zv::e2e {
namespace {

using namespace std::chrono_literals;

// Runs a command through the shell with the environment given; its standard output (sent to
// standard error so that the child process captures it) and exit code.
std::pair<int, std::string> Shell(const std::string& command,
                                  const std::map<std::string, std::string>& env) {
    testing::ChildProcess child({"/bin/sh", "-c", "(" + command + ") 1>&2"}, env);
    const int code = child.Wait(std::chrono::seconds(20));
    std::string out = child.StandardError();
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return {code, out};
}

template <class Predicate>
bool WaitFor(Predicate done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A desktop of its own: an X server, a window manager and a session bus, so that these tests
// neither disturb nor depend on the display the other tests share.
class DesktopPageTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* tool :
             {"/usr/bin/Xvfb", "/usr/bin/openbox", "/usr/bin/xdotool", "/usr/bin/dbus-daemon"}) {
            if (access(tool, X_OK) != 0)
                GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";
        }
        // A display number no server uses (a killed server leaves its lock file behind).
        static int next = 300 + getpid() % 600;
        int number = next;
        while (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0 ||
               access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0)
            ++number;
        next = number + 1;
        env_["DISPLAY"] = ":" + std::to_string(number);
        xserver_.emplace(std::vector<std::string>{"/usr/bin/Xvfb", env_["DISPLAY"], "-screen", "0",
                                                  "1024x768x24", "-nolisten", "tcp"},
                         env_);
        ASSERT_TRUE(
            WaitFor([&] { return Shell("xdotool getmouselocation", env_).first == 0; }, 10s));
        const std::string bus = home_.root() + "/bus";
        env_["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + bus;
        busDaemon_.emplace(std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork",
                                                    "--address=unix:path=" + bus},
                           env_);
        ASSERT_TRUE(WaitFor([&] { return access(bus.c_str(), F_OK) == 0; }, 10s));
        windowManager_.emplace(std::vector<std::string>{"/usr/bin/openbox"}, env_);
        ASSERT_TRUE(WaitFor(
            [&] {
                return Shell("xprop -root _NET_SUPPORTING_WM_CHECK", env_)
                           .second.find("window id") != std::string::npos;
            },
            10s));
    }

    std::map<std::string, std::string> env_;
    std::optional<testing::ChildProcess> xserver_;
    std::optional<testing::ChildProcess> busDaemon_;
    std::optional<testing::ChildProcess> windowManager_;
};

TEST_F(DesktopPageTest, ToolboxFromThePage) {
    const std::string dir = home_.root() + "/t";
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/sub").c_str(), 0755);
    testing::WriteFile(dir + "/a.txt", "ab");
    testing::WriteFile(dir + "/sub/b\"q.txt", "c");
    const std::string chosen = home_.root() + "/chosen file.txt";
    testing::WriteFile(chosen, "x");
    const std::string fileManagerLog = home_.root() + "/file-manager.log";
    testing::ChildProcess fileManager(
        {std::string(ZV_BIN_DIR) + "/file_manager_stand_in", fileManagerLog}, env_);
    ASSERT_TRUE(WaitFor(
        [&] { return fileManager.StandardError().find("ready") != std::string::npos; }, 10s))
        << fileManager.StandardError();

    InstallPage(Replace(PageSource("toolbox.html"), "@DIR@", dir));
    // The file chooser: once the page has asked for it, type the path into its location field.
    std::atomic<bool> typed{false};
    std::thread user([&] {
        const std::string log = home_.root() + "/page.log";
        if (!WaitFor([&] { return Contains(Lines(testing::ReadFile(log)), "dialog"); }, 20s))
            return;
        std::this_thread::sleep_for(1500ms);
        Shell("xdotool key --clearmodifiers ctrl+l", env_);
        std::this_thread::sleep_for(300ms);
        Shell("xdotool type --delay 20 '" + chosen + "'", env_);
        std::this_thread::sleep_for(300ms);
        Shell("xdotool key Return", env_);
        typed = true;
    });
    const Outcome out = Run({}, env_);
    user.join();
    EXPECT_TRUE(typed);
    EXPECT_EQ(out.exitCode, 1) << out.standardError;
    const std::string listing = "{\"f\":[\"" + dir + "/a.txt\",\"" + dir +
                                "/sub/b\\\"q.txt\"],\"n\":\"" + dir + "\",fsize:3,fnum:2,dnum:1}";
    EXPECT_EQ(Joined(out.log), "listing " + listing +
                                   "\n"
                                   "too many false\n"
                                   "ok fingerprint stays\n"
                                   "ok fingerprint after no change\n"
                                   "fingerprint after time true\n"
                                   "fingerprint after size true\n"
                                   "free true true\n"
                                   "orientation 1 0\n"
                                   "dialog\n"
                                   "chosen " +
                                   chosen + "\n");
    EXPECT_EQ(testing::ReadFile(fileManagerLog), "ShowFolders file://" + dir + "/sub\n" +
                                                     "ShowItems file://" + dir + "/a.txt\n" +
                                                     "ShowItems file://" + dir + "/gone\n");
}

TEST_F(DesktopPageTest, AnotherProgramsWindowIsBroughtToTheFrontUntilTheEnd) {
    testing::ChildProcess target({"/usr/bin/xmessage", "-title", "zv target", "target"}, env_);
    std::string targetId;
    ASSERT_TRUE(WaitFor(
        [&] {
            targetId = Shell("xdotool search --name '^zv target$'", env_).second;
            return !targetId.empty();
        },
        10s));
    const std::string signal = home_.root() + "/signal";
    InstallPage(Replace(PageSource("window_watch.html"), "@SIGNAL@", signal));
    const std::string log = home_.root() + "/page.log";
    auto active = [&] { return Shell("xdotool getactivewindow", env_).second; };
    auto activateZv = [&] {
        Shell("xdotool search --onlyvisible --class ZV2_4TQM windowactivate --sync", env_);
    };
    std::vector<std::string> seen;
    std::thread user([&] {
        if (!WaitFor([&] { return Contains(Lines(testing::ReadFile(log)), "started"); }, 20s))
            return;
        for (int round = 0; round < 2; ++round) {
            std::this_thread::sleep_for(300ms);
            activateZv();
            seen.push_back(active() == targetId ? "target" : "other");
            // Within the next 2 seconds the watcher brings the target back.
            seen.push_back(WaitFor([&] { return active() == targetId; }, 3s) ? "target" : "other");
        }
        testing::WriteFile(signal, "end");
        WaitFor([&] { return Contains(Lines(testing::ReadFile(log)), "ended"); }, 5s);
        activateZv();
        seen.push_back(WaitFor([&] { return active() == targetId; }, 3s) ? "target" : "other");
        testing::WriteFile(signal, "end quit");
    });
    const Outcome out = Run({}, env_);
    user.join();
    EXPECT_EQ(out.exitCode, 1) << out.standardError;
    EXPECT_EQ(Joined(out.log), "exists true false\nstarted\nended\n");
    EXPECT_EQ(seen, (std::vector<std::string>{"other", "target", "other", "target", "other"}));
}

}  // namespace
}  // namespace zv::e2e
